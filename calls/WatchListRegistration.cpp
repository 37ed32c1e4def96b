#include "calls/WatchListRegistration.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "base/ThreadMutex.h"
#include "base/WriteLog.h"
#include "callcontrol/CallEventHeader.h"
#include "callcontrol/CustomStatusEvent.h"
#include "callcontrol/DecodeHtmlEntities.h"
#include "callcontrol/DialogListEvent.h"
#include "callcontrol/ExtListEvent.h"
#include "callcontrol/IntPairEvent.h"
#include "callcontrol/PresenceEvent.h"
#include "calls/CallManagerListener.h"
#include "calls/CallManagerState.h"
#include "calls/CardViewServices.h"
#include "calls/DialerServices.h"
#include "calls/EventRequests.h"
#include "calls/ExtensionIndex.h"
#include "calls/ShellServices.h"
#include "calls/WatchEvents.h"
#include "contacts/CContactStore.h"
#include "platform/StringTable.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "watch/ExtensionType.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

namespace {

// Null when the message's header is not a call-event header; each caller checks for that.
const CallEventHeader* HeaderOf(const Message& message) {
    return message.header.Get<CallEventHeader>();
}

// How long Register waits for the extension list before OnExtListTimeout ends the link: 60
// seconds.
constexpr int kExtListWaitMs = 60000;
// The contact-store source of the contacts made for watched extensions; RegisterWatchExtensions
// clears it whole before they are made again.
constexpr int kExchangeSource = 1;

// What stands before the first ":" and then before the first "@".
std::string SipUser(const std::string& sipAddress) {
    // Example: "200@exchange:5060" gives "200@exchange", then "200"; a text with neither sign
    // comes back whole.
    std::string user = sipAddress.substr(0, sipAddress.find(':'));
    return user.substr(0, user.find('@'));
}

std::string FullName(const HudConfig& hud) {
    // Example: display name Front desk and number 200 give the text "Front desk" 200, quotes
    // included; without a display name only the number.
    if (hud.ownDisplayName.empty()) {
        return hud.queueSipPhone;
    }
    return "\"" + hud.ownDisplayName + "\" " + hud.queueSipPhone;
}

}  // namespace

WatchListRegistration::WatchListRegistration(CallManagerState& state)
    : state_(state), subscriptions_(state), events_(state, lines_) {}

WatchListRegistration::~WatchListRegistration() = default;

HudLine* WatchListRegistration::FindLine(int32_t lineId) {
    return lines_.Find(lineId);
}

int WatchListRegistration::Register() {
    // Only from state 0: a registration waiting for its list (1) or done (2) is left alone and 0
    // is returned.
    if (registrationState_ != 0) {
        return 0;
    }
    WriteLog("[CM] Register: %d", 0);
    if (state_.ProfileConfig() == nullptr) {
        return 0;
    }
    const HudConfig& hud = state_.ProfileConfig()->GetHudConfig();
    HudLine* line = FindLine(0);
    if (line != nullptr) {
        WriteLog("[CM] ALERT: Already exists lineID: %d", 0);
    } else {
        line = &lines_.Add();
    }
    state_.Manager().SetWorkerExtension(hud.queueSipPhone);
    line->password = hud.password;
    line->user = hud.username;
    line->lineId = 0;
    // While the link goes down the line gets its settings but no subscription or wait; the state
    // stays 0, so a later Register starts over.
    if (state_.Connection().IsDisconnecting()) {
        return 1;
    }
    registrationState_ = 1;
    state_.Manager().SetTimer(CallManagerState::kTimerExtList, kExtListWaitMs);
    if (state_.HasShell()) {
        state_.ShowConnectionStatus(strings::Load(StringId::kRetrievingExtensions));
    }
    // OnExtList takes only a list whose subscription id matches this one.
    extListSubscription_ = state_.EventRequestsSender().SubscribeExtList();
    state_.Connection().EnableAutoReconnect();
    return 1;
}

void WatchListRegistration::OnExtListTimeout() {
    // The wait is one-shot: the timer is stopped whatever the state.
    state_.Manager().KillTimer(CallManagerState::kTimerExtList);
    // A list that already arrived (state 2) leaves nothing to do.
    if (registrationState_ == 2) {
        return;
    }
    WriteLog("Extlist Receiving timeout: ");
    // Back to state 0 with reconnecting on and its attempts counted afresh, so the reconnect that
    // follows the disconnect below starts from its first attempt.
    registrationState_ = 0;
    state_.Connection().EnableAutoReconnect();
    state_.Connection().ResetReconnectAttempts();
    // A link without its extension list is of no use, but the exchange may well send it on a
    // new one: the end is a loss, and the usual reconnect follows it.
    state_.Manager().Disconnect(false, false);
}

void WatchListRegistration::OnExtList(Message& message) {
    const CallEventHeader* header = message.header.Get<CallEventHeader>();
    ExtListEvent* list = message.payload.Get<ExtListEvent>();
    // Lists of another subscription, or arriving after the subscription failed or was dropped (id
    // 0), are ignored.
    if (header == nullptr || list == nullptr || header->id != extListSubscription_ ||
        extListSubscription_ == 0) {
        return;
    }
    // header->tag carries the line id; the prepared extensions are passed on when the event has
    // them.
    TakeExtList(header->tag, list->entries, list->extensions ? &*list->extensions : nullptr);
    // The payload moves out of the message, so its large vectors are freed later in slices by
    // ReleaseTakenList on a 0 ms timer rather than all at once here.
    taken_ = message.payload.Take<ExtListEvent>();
    state_.Manager().SetTimer(CallManagerState::kTimerReleaseExtList, 0);
}

void WatchListRegistration::ReleaseTakenList() {
    if (!taken_) {
        return;
    }
    // From the back, as a vector frees what it holds.
    const auto release = [](auto& list) {
        // Each round erases up to kReleaseSlice items from the back of each vector, so a list of N
        // entries takes N divided by kReleaseSlice rounds, rounded up.
        list.erase(list.end() - static_cast<std::ptrdiff_t>(std::min(list.size(), kReleaseSlice)),
                   list.end());
    };
    release(taken_->entries);
    if (taken_->extensions) {
        release(*taken_->extensions);
    }
    if (taken_->entries.empty() && (!taken_->extensions || taken_->extensions->empty())) {
        taken_.reset();
        return;
    }
    // Something is left: another round runs on the next timer.
    state_.Manager().SetTimer(CallManagerState::kTimerReleaseExtList, 0);
}

void WatchListRegistration::OnNotifyExtList(int32_t lineId,
                                            const std::vector<ExtListEntry>& entries) {
    TakeExtList(lineId, entries, nullptr);
}

void WatchListRegistration::TakeExtList(int32_t lineId, const std::vector<ExtListEntry>& entries,
                                        std::vector<HUDExtension>* prepared) {
    // A list for a line that is not registered is dropped.
    HudLine* line = FindLine(lineId);
    if (line == nullptr) {
        return;
    }
    WriteLog("[CM] OnNotifyExtList: line: %d, Ext count: = %d", lineId,
             static_cast<int>(entries.size()));
    // After the first list every later one only updates the known extensions.
    if (registrationState_ == 2) {
        UpdateExtensionList(entries, prepared);
        return;
    }
    // The state turns 2 and the wait stops before anything else, so a late timeout finds the list
    // taken.
    registrationState_ = 2;
    state_.Manager().KillTimer(CallManagerState::kTimerExtList);
    if (state_.ProfileConfig() == nullptr) {
        return;
    }
    HudConfig& hud = state_.ProfileConfig()->GetHudConfig();
    // Both are cleared first, and they stay empty when the link is ending with entries pending.
    hud.hudExtensions.clear();
    hud.ownFullName.clear();
    // Nothing below ends the link: a link that is ending stops the list at its first entry.
    if (!entries.empty() && state_.Connection().IsDisconnecting()) {
        return;
    }
    // The extensions made where the list arrived are moved in; otherwise they are made here from
    // the entries.
    if (prepared != nullptr) {
        hud.hudExtensions = std::move(*prepared);
    } else {
        hud.hudExtensions = MakeHudExtensions(entries);
    }
    // The entry whose extension equals the profile's user name becomes the own extension, a later
    // duplicate overwriting an earlier one; examined_ counts every item looked at.
    for (const ExtListEntry& entry : entries) {
        ++examined_;
        if (entry.ext.empty()) {
            continue;
        }
        if (entry.ext == hud.username) {
            hud.queueSipPhone = entry.ext;
            state_.Manager().SetWorkerExtension(entry.ext);
            line->ownExtension = entry.ext;
            hud.ownDisplayName = entry.display;
            hud.queueSipUser = SipUser(entry.sipAddress);
            hud.ownFullName = FullName(hud);
            WriteLog("[CM] Registered Ex:%s DN:%s FN:%s SIP:%s", hud.queueSipPhone.c_str(),
                     hud.ownDisplayName.c_str(), hud.ownFullName.c_str(), hud.queueSipUser.c_str());
        }
    }
    WriteLog("[CM] Loaded from config watchExt: %d. ",
             static_cast<int>(hud.watchExtensions.size()));
    // The exchange's extension of each watched one (the first with its number), found in one
    // pass over the exchange's list however long it is.
    std::unordered_map<std::string, const HUDExtension*> listed;
    // Each watched number starts unmapped; a number watched twice is a single key.
    for (const WatchExtension& watched : hud.watchExtensions) {
        ++examined_;
        listed.emplace(watched.extension, nullptr);
    }
    for (const HUDExtension& extension : hud.hudExtensions) {
        ++examined_;
        const auto found = listed.find(extension.extension);
        // Only the first extension with a number fills its slot.
        if (found != listed.end() && found->second == nullptr) {
            found->second = &extension;
        }
    }
    // i advances only when the entry stays, as erase moves the next entry into place.
    for (size_t i = 0; i < hud.watchExtensions.size();) {
        WatchExtension& watched = hud.watchExtensions[i];
        // Every watched number was put in the map above, so operator[] finds it and adds nothing.
        const HUDExtension* known = listed[watched.extension];
        if (known == nullptr) {
            WatchedPhone* phone = nullptr;
            {
                // The mutex covers only the lookup; the card is removed outside it.
                MutexGuard guard(line->GetMutex());
                phone = line->FindPhone(watched.extension);
            }
            if (phone != nullptr && state_.HasShell()) {
                state_.CardView().RemoveCard(*phone);
            }
            watched.ReleasePictures();
            hud.watchExtensions.erase(hud.watchExtensions.begin() + static_cast<std::ptrdiff_t>(i));
            hud.watchListChanged = 1;
            continue;
        }
        // Only a changed type marks the list changed; display and name are refreshed either way.
        if (watched.type != known->type) {
            watched.type = known->type;
            hud.watchListChanged = 1;
        }
        watched.display = known->display;
        watched.name = known->name;
        ++i;
    }
    // Incoming IM handling is asked for once per registration; Unregister clears the flag.
    if (!imHandling_) {
        imHandling_ = state_.EventRequestsSender().IncomingIMHandling(line->ownExtension, true);
    }
    RegisterWatchExtensions();
    if (state_.HasShell()) {
        // The connected balloon shows for 10 seconds; the frame's balloon timer, when it wants
        // one, is started at 12 seconds.
        state_.Shell().ShowBalloonTip(strings::Load(StringId::kConnected), "Halyx",
                                      ShellServices::kBalloonInfo, 10);
        if (state_.Shell().WantsBalloonTimer()) {
            state_.Shell().StartBalloonTimer(12000);
        }
    }
}

void WatchListRegistration::UpdateExtensionList(const std::vector<ExtListEntry>& entries,
                                                std::vector<HUDExtension>* prepared) {
    HudLine* line = FindLine(0);
    if (line == nullptr || state_.ProfileConfig() == nullptr) {
        return;
    }
    HudConfig& hud = state_.ProfileConfig()->GetHudConfig();
    WriteLog("[CM] Update extension list. size=%d", static_cast<int>(entries.size()));
    bool changed = false;
    // A list of 50,000 may rename every one: the log says how many, once.
    size_t added = 0;
    size_t renamed = 0;
    size_t retyped = 0;
    // The index over the profile's extensions finds them by number and tracks which are listed,
    // which DropUnlisted reads at the end.
    ExtensionIndex directory(hud.hudExtensions, examined_);
    // The watch list stays as it is until the extensions no longer listed are taken out below.
    std::unordered_map<std::string, WatchExtension*> watchedByNumber;
    // Watched entries by number, so each changed extension finds its watched entry without a scan.
    for (WatchExtension& watched : hud.watchExtensions) {
        ++examined_;
        watchedByNumber.emplace(watched.extension, &watched);
    }
    // The prepared extensions follow the entries that enter, in their order.
    size_t nextPrepared = 0;
    for (const ExtListEntry& entry : entries) {
        // A link going down stops the update at once, before the unlisted are dropped or anything
        // is saved.
        if (state_.Connection().IsDisconnecting()) {
            return;
        }
        if (entry.ext.empty()) {
            continue;
        }
        HUDExtension* made = nullptr;
        // The prepared extension at the cursor is used only when its number is this entry's;
        // otherwise the entry's own is made later and the cursor stays.
        if (prepared != nullptr && EntersExchangeExtensions(entry.type) &&
            nextPrepared < prepared->size() && (*prepared)[nextPrepared].extension == entry.ext) {
            made = &(*prepared)[nextPrepared++];
        }
        if (entry.ext == hud.username) {
            const std::string sipUser = SipUser(entry.sipAddress);
            // The own full name is rebuilt only when the display name or the SIP user changed.
            if (hud.ownDisplayName != entry.display || hud.queueSipUser != sipUser) {
                hud.ownDisplayName = entry.display;
                hud.queueSipUser = sipUser;
                hud.ownFullName = FullName(hud);
                WriteLog("[CM] Updated Ext:%s DN:%s FN:%s SiP:%s", hud.queueSipPhone.c_str(),
                         hud.ownDisplayName.c_str(), hud.ownFullName.c_str(),
                         hud.queueSipUser.c_str());
            }
        }
        HUDExtension* known = directory.Find(entry.ext);
        if (known == nullptr) {
            // A new number joins the index only when its type belongs among the exchange's
            // extensions; any other is skipped.
            if (EntersExchangeExtensions(entry.type)) {
                directory.Append(made != nullptr ? std::move(*made) : MakeHudExtension(entry));
                ++added;
            }
            continue;
        }
        bool nameChanged = false;
        bool typeChanged = false;
        if (known->display != entry.display) {
            ++renamed;
            known->display = entry.display;
            // The prepared name is already decoded; otherwise the display text is decoded here.
            if (made != nullptr) {
                known->name = std::move(made->name);
            } else {
                DecodeHtmlEntities(entry.display, known->name);
            }
            nameChanged = true;
        }
        if (known->type != entry.type) {
            ++retyped;
            known->type = entry.type;
            typeChanged = true;
        }
        // An entry that changed neither name nor type is done; only changed ones look for a
        // watched entry.
        if (!nameChanged && !typeChanged) {
            continue;
        }
        ++examined_;
        const auto found = watchedByNumber.find(entry.ext);
        if (found == watchedByNumber.end()) {
            continue;
        }
        WatchExtension* watched = found->second;
        watched->display = known->display;
        watched->name = known->name;
        watched->sipAddress = known->sipAddress;
        watched->type = known->type;
        // The card follows a type change, and a name change only when the operator set no name of
        // her own for it (userNameSet 0).
        if (typeChanged || (nameChanged && watched->userNameSet == 0)) {
            WriteLog("[CM] Update card: %s", entry.ext.c_str());
            WatchedPhone* phone = nullptr;
            {
                // The lookup runs under the line's mutex; the card is modified after it.
                MutexGuard guard(line->GetMutex());
                phone = FindLinePhone(*line, entry.ext);
            }
            if (phone != nullptr) {
                phone->displayName = watched->GetDisplayName();
                phone->type = known->type;
                if (state_.HasShell()) {
                    state_.CardView().ModifyCard(*phone);
                }
            }
            changed = true;
        }
    }
    // Drops the extensions this list left out, with their watched entries and cards.
    const size_t gone = DropUnlisted(hud, *line, directory, watchedByNumber, changed);
    WriteLog("[CM] Extension list updated: %zu new, %zu renamed, %zu of another type, %zu gone",
             added, renamed, retyped, gone);
    // The config copy is refreshed in every case; the watch settings are saved only when something
    // changed.
    state_.RefreshConfigCopy();
    if (changed) {
        hud.watchListChanged = 1;
        state_.ProfileConfig()->SaveWatchExtensionSettings();
    }
}

size_t WatchListRegistration::DropUnlisted(
    HudConfig& hud, HudLine& line, const ExtensionIndex& directory,
    const std::unordered_map<std::string, WatchExtension*>& watchedByNumber, bool& changed) {
    // The extensions the list no longer carries leave, in their order, each taking its card
    // along when it is watched.
    std::vector<HUDExtension>& extensions = hud.hudExtensions;
    // kept is where the next listed extension goes, a stable compaction in one pass. Example: [A,
    // B, C] with B unlisted keeps A at 0, moves C to 1 and erases the tail, leaving [A, C] with
    // one gone.
    size_t kept = 0;
    for (size_t i = 0; i < extensions.size(); ++i) {
        ++examined_;
        // The reference is taken before any move and read only for unlisted extensions, which stay
        // where they are.
        const std::string& extension = extensions[i].extension;
        if (directory.Listed(i)) {
            if (kept != i) {
                extensions[kept] = std::move(extensions[i]);
            }
            ++kept;
            continue;
        }
        // The map is used only by key here, since erasing from watchExtensions moves the entries
        // its pointers point at.
        if (watchedByNumber.count(extension) == 0) {
            continue;
        }
        // The watched entry is found by scanning the watch list, done only for a watched extension
        // that left.
        auto watched =
            std::find_if(hud.watchExtensions.begin(), hud.watchExtensions.end(),
                         [&](const WatchExtension& w) { return w.extension == extension; });
        if (watched != hud.watchExtensions.end()) {
            WriteLog("[CM] Remove card: %s", extension.c_str());
            WatchedPhone* phone = nullptr;
            {
                MutexGuard guard(line.GetMutex());
                phone = line.FindPhone(extension);
            }
            if (phone != nullptr && state_.HasShell()) {
                state_.CardView().RemoveCard(*phone);
            }
            watched->ReleasePictures();
            hud.watchExtensions.erase(watched);
            changed = true;
        }
    }
    const size_t gone = extensions.size() - kept;
    extensions.erase(extensions.begin() + static_cast<std::ptrdiff_t>(kept), extensions.end());
    // Room more than an eighth above the size is given back: size 8,000 with room for 20,000
    // shrinks, as 20,000 exceeds 9,000.
    if (extensions.capacity() > extensions.size() + extensions.size() / 8) {
        // A list that grew by tens of thousands left the room of as many again behind it.
        extensions.shrink_to_fit();
    }
    return gone;
}

void WatchListRegistration::SubscribePhone(WatchedPhone& phone, bool presence) {
    // presence is passed on as given; callers set it for the own phone and for user extensions.
    subscriptions_.Subscribe(phone, presence);
}

int WatchListRegistration::RegisterWatchExtensions() {
    WriteLog("[CM] RegisterWatchExtensions, line: %d", 0);
    HudLine* line = FindLine(0);
    if (line == nullptr || state_.ProfileConfig() == nullptr) {
        WriteLog("[CM] Can't register line: %d", 0);
        return 0;
    }
    HudConfig& hud = state_.ProfileConfig()->GetHudConfig();
    EventRequests& requests = state_.EventRequestsSender();
    // Mail and CDR subscriptions; a zero id is not logged and stays 0.
    voiceMailSubscription_ = requests.SubscribeMail(hud.queueSipPhone);
    if (voiceMailSubscription_ != 0) {
        WriteLog("[CM] MAIL Subscribe: %s [%llu]", hud.queueSipPhone.c_str(),
                 static_cast<unsigned long long>(voiceMailSubscription_));
    }
    cdrSubscription_ = requests.SubscribeCDR();
    if (cdrSubscription_ != 0) {
        WriteLog("[CM] CDR Subscribe: [%llu]", static_cast<unsigned long long>(cdrSubscription_));
    }

    // After this the own extension is in the watch list, added with its exchange entry's display,
    // name and type when one is found.
    WatchExtension* ownEntry = hud.FindWatchExtension(hud.queueSipPhone);
    if (ownEntry == nullptr) {
        WatchExtension added;
        added.extension = hud.queueSipPhone;
        if (const HUDExtension* known = hud.FindHudExtension(hud.queueSipPhone)) {
            added.display = known->display;
            added.name = known->name;
            added.type = known->type;
        }
        hud.watchExtensions.push_back(added);
        // The pointer is taken after push_back, which may move the list's entries.
        ownEntry = &hud.watchExtensions.back();
    }
    ownEntry->ownExtension = 1;
    auto own = std::make_unique<WatchedPhone>();
    own->number = hud.queueSipPhone;
    own->displayName = ownEntry->GetDisplayName();
    own->line = 0;
    own->type = kExtUser;
    own->ownPhone = 1;
    own->picture = ownEntry->picture;
    own->thumbnail = ownEntry->thumbnail;
    {
        MutexGuard guard(line->GetMutex());
        // Any own phone of an earlier registration is replaced, and destroyed, under the mutex.
        line->ownPhone = std::move(own);
    }
    WatchedPhone& ownPhone = *line->ownPhone;
    // The own phone is subscribed, presence included, only when AddCard returns nonzero, so
    // without a shell it gets no subscription.
    if (state_.HasShell() && state_.CardView().AddCard(ownPhone) != 0) {
        SubscribePhone(ownPhone, true);
    }

    // A run of slices left from before is dropped before the queue is filled again.
    pendingWatch_.clear();
    nextWatch_ = 0;
    if (hud.watchExtensions.empty()) {
        WriteLog("[CM] Watch extension list is empty");
    } else {
        WinProfile* profile = state_.ProfileConfig()->GetProfile();
        if (CContactStore* contacts = profile ? profile->GetContactStore() : nullptr) {
            contacts->ClearSource(kExchangeSource);
        }
        pendingWatch_.reserve(hud.watchExtensions.size());
        for (const WatchExtension& watched : hud.watchExtensions) {
            // Every watched extension but the own one is queued; the own phone was made above.
            if (watched.extension != hud.queueSipPhone) {
                pendingWatch_.push_back(watched);
            }
        }
    }
    // Any pending slice timer is stopped and the first slice runs at once.
    state_.Manager().KillTimer(CallManagerState::kTimerRegisterWatch);
    RegisterPendingWatch();
    return 1;
}

void WatchListRegistration::RegisterPendingWatch() {
    HudLine* line = FindLine(0);
    if (line == nullptr || state_.ProfileConfig() == nullptr) {
        pendingWatch_.clear();
        return;
    }
    WinProfile* profile = state_.ProfileConfig()->GetProfile();
    CContactStore* contacts = profile ? profile->GetContactStore() : nullptr;
    // At most kRegisterSlice phones per call, counted from the cursor nextWatch_.
    const size_t end = std::min(pendingWatch_.size(), nextWatch_ + kRegisterSlice);
    for (; nextWatch_ < end; ++nextWatch_) {
        // When the application closes, the cursor jumps to the end, so the finishing steps below
        // run at once.
        if (state_.HasShell() && state_.Shell().IsClosing()) {
            nextWatch_ = pendingWatch_.size();
            break;
        }
        const WatchExtension& watched = pendingWatch_[nextWatch_];
        auto made = std::make_unique<WatchedPhone>();
        made->number = watched.extension;
        made->displayName = watched.GetDisplayName();
        made->line = watched.line;
        made->type = watched.type;
        made->picture = watched.picture;
        made->thumbnail = watched.thumbnail;
        WatchedPhone* phone = made.get();
        {
            MutexGuard guard(line->GetMutex());
            // One made meanwhile (the settings added it while the slices ran) stays.
            if (line->FindPhone(watched.extension) != nullptr) {
                // made is not added and is destroyed at the end of the iteration; the cursor still
                // moves on.
                continue;
            }
            line->AddPhone(std::move(made));
        }
        if (state_.HasShell()) {
            state_.CardView().AddCard(*phone);
        }
        if (contacts != nullptr) {
            // Each phone also becomes a contact of the exchange source, with its display name,
            // extension and SIP address.
            ContactFieldMap fields;
            fields["FirstName"] = {0, phone->displayName};
            fields["DisplayName"] = {0, phone->displayName};
            fields["Extension:"] = {1, watched.extension};
            fields["SIP:"] = {1, watched.sipAddress};
            contacts->AddContact(fields, kExchangeSource);
        }
        // Only user extensions get a presence subscription.
        SubscribePhone(*phone, watched.type == kExtUser);
    }
    if (nextWatch_ < pendingWatch_.size()) {
        // More are queued: the next slice runs on a 0 ms timer.
        state_.Manager().SetTimer(CallManagerState::kTimerRegisterWatch, 0);
        return;
    }
    pendingWatch_.clear();
    pendingWatch_.shrink_to_fit();
    nextWatch_ = 0;
    // Listeners hear of the registration only once every slice is done.
    for (CallManagerListener* listener : state_.Listeners()) {
        listener->OnRegistered();
    }
    if (state_.HasShell()) {
        if (state_.Shell().IsDisconnectedOverlayShown() && state_.Shell().HasTaskbar()) {
            state_.Shell().RemoveDisconnectedOverlay();
        }
        // The thumbnail buttons follow every registration, whether or not the overlay was up.
        state_.Shell().UpdateThumbBar(true);
    }
}

void WatchListRegistration::OnSubscribed(Message& message) {
    const CallEventHeader* header = message.header.Get<CallEventHeader>();
    const IntPairEvent* answer = message.payload.Get<IntPairEvent>();
    if (header == nullptr || answer == nullptr) {
        return;
    }
    const uint64_t id = header->id;
    HudLine* line = FindLine(0);
    // first is 0 for a failed subscription; second is logged with it.
    if (answer->first == 0) {
        WriteLog("[CM] OnSubscribed %llu. [FAILED: %d]", static_cast<unsigned long long>(id),
                 answer->second);
        // A failed extension-list, mail or CDR subscription has its id cleared, so its events are
        // not matched and Unregister does not cancel it.
        if (id == extListSubscription_) {
            extListSubscription_ = 0;
        }
        if (id == voiceMailSubscription_) {
            voiceMailSubscription_ = 0;
        }
        if (id == cdrSubscription_) {
            cdrSubscription_ = 0;
        }
        if (line == nullptr) {
            return;
        }
        // A failed dialog or presence subscription leaves its table and marks the phone answered
        // but not subscribed.
        if (const auto extension = subscriptions_.TakeDialog(id)) {
            if (WatchedPhone* phone = FindLinePhone(*line, *extension)) {
                phone->dialogSubscribed = 0;
                phone->dialogAnswered = 1;
                if (state_.HasShell()) {
                    state_.CardView().ModifyCard(*phone);
                }
            }
        } else if (const auto extension = subscriptions_.TakePresence(id)) {
            if (WatchedPhone* phone = FindLinePhone(*line, *extension)) {
                phone->presenceAnswered = 1;
                phone->presenceSubscribed = 0;
                if (state_.HasShell() && state_.CardView().HasCard(*phone)) {
                    state_.CardView().RenderCard(*phone);
                }
                // A failed presence subscription of the own phone shows it offline and updates the
                // dialer's line status.
                if (phone->ownPhone != 0) {
                    phone->status = "offline";
                    phone->statusKnown = 1;
                    if (state_.HasShell()) {
                        state_.Dialer().UpdateLineStatus(8, true);
                    }
                }
            }
        }
        return;
    }
    // A successful extension-list, mail or CDR subscription needs nothing more here.
    if (id == extListSubscription_ || id == voiceMailSubscription_ || id == cdrSubscription_ ||
        line == nullptr) {
        return;
    }
    const auto& dialogs = subscriptions_.Dialogs();
    if (auto dialog = dialogs.find(id); dialog != dialogs.end()) {
        WatchedPhone* phone = FindLinePhone(*line, dialog->second);
        // Only the first success changes the phone and its card; a repeat is ignored.
        if (phone != nullptr && phone->dialogSubscribed == 0) {
            phone->dialogAnswered = 1;
            phone->dialogSubscribed = 1;
            if (state_.HasShell()) {
                state_.CardView().ModifyCard(*phone);
            }
        }
    }
    const auto& presences = subscriptions_.Presence();
    if (auto presence = presences.find(id); presence != presences.end()) {
        WatchedPhone* phone = FindLinePhone(*line, presence->second);
        if (phone != nullptr && phone->presenceSubscribed == 0) {
            phone->presenceAnswered = 1;
            // presenceSubscribed takes the answer's value, which is nonzero here.
            phone->presenceSubscribed = answer->first;
            if (state_.HasShell()) {
                state_.CardView().ModifyCard(*phone);
            }
        }
    }
}

int WatchListRegistration::Unregister() {
    HudLine* line = FindLine(0);
    if (registrationState_ == 0 || line == nullptr) {
        return 0;
    }
    WriteLog("[CM] Unregister. LineStatus: %d Disconnected: %d", registrationState_, 0);
    // Calls and the active-call list are cleared before the subscriptions are cancelled.
    state_.Calls().DestroyAllCalls();
    WriteLog("[CM] SetActiveCall: %llu", 0ULL);
    state_.ActiveCalls().Clear();
    EventRequests& requests = state_.EventRequestsSender();
    if (imHandling_) {
        requests.IncomingIMHandling(line->ownExtension, false);
    }
    if (voiceMailSubscription_ != 0) {
        WriteLog("[CM] VMS Unsubscribe: [%llu]",
                 static_cast<unsigned long long>(voiceMailSubscription_));
        // Each subscription whose id is nonzero is cancelled with the exchange.
        requests.Unsubscribe(voiceMailSubscription_);
    }
    if (extListSubscription_ != 0) {
        WriteLog("[CM] EXT Unsubscribe: [%llu]",
                 static_cast<unsigned long long>(extListSubscription_));
        requests.Unsubscribe(extListSubscription_);
    }
    if (cdrSubscription_ != 0) {
        WriteLog("[CM] CDR Unsubscribe: [%llu]", static_cast<unsigned long long>(cdrSubscription_));
        requests.Unsubscribe(cdrSubscription_);
    }
    subscriptions_.CancelAll(*line);
    if (state_.HasShell()) {
        state_.CardView().RemoveAllCards();
    }
    RemoveOwnLine();
    events_.ForgetHeldAside();
    // Nothing is left to be made for a line that is gone.
    pendingWatch_.clear();
    nextWatch_ = 0;
    state_.Manager().KillTimer(CallManagerState::kTimerRegisterWatch);
    imHandling_ = false;
    voiceMailSubscription_ = 0;
    extListSubscription_ = 0;
    cdrSubscription_ = 0;
    // Back to state 0, so Register can run again.
    registrationState_ = 0;
    // Nothing waits for an extension list any more: a wait left running would end the next
    // connection attempt as if the operator had asked for it, and stop reconnecting.
    state_.Manager().KillTimer(CallManagerState::kTimerExtList);
    return 1;
}

void WatchListRegistration::FollowHeldAside() {
    events_.FollowHeldAside();
}

int WatchListRegistration::RemoveOwnLine() {
    return lines_.RemoveOwnLine();
}

namespace {

bool HasExtension(const std::vector<WatchExtension>& list, const std::string& extension) {
    // A scan of the whole list, so OnSynchronize costs the product of the two lists' sizes.
    return std::any_of(list.begin(), list.end(),
                       [&](const WatchExtension& entry) { return entry.extension == extension; });
}

}  // namespace

void WatchListRegistration::OnSynchronize(const HudConfig& oldConfig, const HudConfig& newConfig) {
    WriteLog("[CM] OnSynchronize ");
    std::vector<std::string> toUnregister;
    // Entries in the old list and not the new are cancelled, those in the new and not the old
    // registered; the own extension takes part in neither.
    for (const WatchExtension& entry : oldConfig.watchExtensions) {
        if (entry.ownExtension == 0 && !HasExtension(newConfig.watchExtensions, entry.extension)) {
            WriteLog("[CM] Add to unregister list, Ext: %s", entry.extension.c_str());
            toUnregister.push_back(entry.extension);
        }
    }
    std::vector<WatchExtension> toRegister;
    for (const WatchExtension& entry : newConfig.watchExtensions) {
        if (entry.ownExtension == 0 && !HasExtension(oldConfig.watchExtensions, entry.extension)) {
            WriteLog("[CM] Add to register list, Ext: %s", entry.extension.c_str());
            toRegister.push_back(entry);
        }
    }
    const bool edited = newConfig.watchListEdited != 0;

    if (HudLine* line = FindLine(0)) {
        for (const std::string& extension : toUnregister) {
            WatchedPhone* phone = nullptr;
            {
                MutexGuard guard(line->GetMutex());
                phone = line->FindPhone(extension);
            }
            // A number to remove that has no phone is logged and skipped.
            if (phone == nullptr) {
                WriteLog("[CM] ERROR: Phone is NULL. Ext:%s", extension.c_str());
                continue;
            }
            subscriptions_.Cancel(*phone, extension, false);
            WriteLog("[CM] RemovePhone,  Ext: %s", extension.c_str());
            if (state_.HasShell()) {
                state_.CardView().RemoveCard(*phone);
            }
            // The entry has left the profile's list: the phone was the pictures' last user.
            phone->picture.reset();
            phone->thumbnail.reset();
            // The phone is destroyed here, after its subscriptions and card are gone.
            line->RemovePhone(extension);
        }
        for (const WatchExtension& entry : toRegister) {
            // Phones added here take number, name, line and type from the entry, with no pictures.
            auto made = std::make_unique<WatchedPhone>();
            made->number = entry.extension;
            made->displayName = entry.GetDisplayName();
            made->line = entry.line;
            made->type = entry.type;
            WatchedPhone* phone = made.get();
            {
                MutexGuard guard(line->GetMutex());
                line->AddPhone(std::move(made));
            }
            SubscribePhone(*phone, entry.type == kExtUser);
            if (state_.HasShell()) {
                state_.CardView().AddCard(*phone);
            }
        }
        if (edited && state_.HasShell()) {
            state_.CardView().SyncCards();
        }
    }
    // The next comparison must start from the list just synchronised, or an entry added now
    // and dropped later would never be cancelled (and one dropped and re-added never
    // subscribed again).
    state_.RefreshConfigCopy();
}

void WatchListRegistration::RemovePhone(WatchedPhone& phone) {
    // The phone is destroyed below; keep what is needed of it.
    const std::string number = phone.number;
    // Subscriptions and card go before line->RemovePhone below destroys the phone.
    subscriptions_.Cancel(phone, number, true);
    WriteLog("[CM] RemovePhone,  Ext: %s", number.c_str());
    if (state_.HasShell()) {
        state_.CardView().RemoveCard(phone);
    }
    HudLine* line = FindLine(0);
    if (line == nullptr || state_.ProfileConfig() == nullptr) {
        return;
    }
    line->RemovePhone(number);
    HudConfig& hud = state_.ProfileConfig()->GetHudConfig();
    auto entry = std::find_if(hud.watchExtensions.begin(), hud.watchExtensions.end(),
                              [&](const WatchExtension& w) { return w.extension == number; });
    if (entry != hud.watchExtensions.end()) {
        entry->ClearPicture();
        hud.watchExtensions.erase(entry);
    }
    // The list is marked changed and saved even when no entry matched.
    hud.watchListChanged = 1;
    state_.ProfileConfig()->SaveWatchExtensionSettings();
    // The copy gets the same list, so the next comparison starts from the list without this entry.
    if (WinConfig* copy = state_.ConfigCopy()) {
        copy->GetHudConfig().watchExtensions = hud.watchExtensions;
    }
}

void WatchListRegistration::RenameCard(WatchedPhone& phone, const std::string& name, bool restore) {
    if (state_.ProfileConfig() == nullptr) {
        return;
    }
    HudConfig& hud = state_.ProfileConfig()->GetHudConfig();
    // Restoring needs the number on the exchange's list; the watched entry's own display name then
    // returns, or an empty name when the number is not watched.
    if (restore) {
        WriteLog("[CM] Rename card: Card: %s. Restore default", phone.number.c_str());
        if (hud.FindHudExtension(phone.number) == nullptr) {
            WriteLog("[CM] Failed to restore DN. No such extension: %s", phone.number.c_str());
            return;
        }
        if (WatchExtension* entry = hud.FindWatchExtension(phone.number)) {
            entry->userNameSet = 0;
            phone.displayName = entry->GetDisplayName();
        } else {
            WriteLog("ERROR: Watched ext [%s] does not exists in all list", phone.number.c_str());
            phone.displayName.clear();
        }
    } else {
        // A new name is stored on the watched entry with userNameSet 1, which keeps later exchange
        // renames off the card.
        WriteLog("[CM] Rename card: Card: %s. New DN: %s.", phone.number.c_str(), name.c_str());
        WatchExtension* entry = hud.FindWatchExtension(phone.number);
        if (entry == nullptr) {
            WriteLog("[CM] Failed to update DN. No such watched extension: %s",
                     phone.number.c_str());
            return;
        }
        entry->userDisplayName = name;
        entry->userNameSet = 1;
        phone.displayName = name;
    }
    // The card is redrawn only when it exists; otherwise the miss is logged.
    if (state_.HasShell() && state_.CardView().HasCard(phone)) {
        state_.CardView().UpdateCallState(phone);
    } else {
        WriteLog("[WATCHLIST] ModifyCard: Watched card not found. %p", static_cast<void*>(&phone));
    }
    // The profile stores the name with the restore flag, and the copy takes the same watch list.
    state_.ProfileConfig()->UpdateWatchExtName(phone.number, phone.displayName, restore ? 1 : 0);
    if (WinConfig* copy = state_.ConfigCopy()) {
        copy->GetHudConfig().watchExtensions = hud.watchExtensions;
    }
}

// ---- events of the watched extensions ----

void WatchListRegistration::OnDialog(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const DialogListEvent* list = message.payload.Get<DialogListEvent>();
    if (header == nullptr || list == nullptr) {
        return;
    }
    // Events of a dialog subscription not in the table are dropped; header->tag is the line id.
    const auto& dialogs = subscriptions_.Dialogs();
    auto found = dialogs.find(header->id);
    if (found != dialogs.end()) {
        const std::string extension = found->second;
        OnDliagInfoNotify(header->tag, extension, list->dialogs);
    }
}

void WatchListRegistration::OnDliagInfoNotify(int32_t lineId, const std::string& extension,
                                              const std::vector<DialogInfo>& dialogs) {
    events_.OnDialogs(lineId, extension, dialogs);
}

void WatchListRegistration::OnPresence(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const PresenceEvent* presence = message.payload.Get<PresenceEvent>();
    if (header == nullptr || presence == nullptr) {
        return;
    }
    // Presence events are matched the same way, through the presence table.
    const auto& presences = subscriptions_.Presence();
    auto found = presences.find(header->id);
    if (found != presences.end()) {
        const std::string extension = found->second;
        OnPresenceChanged(header->tag, extension, presence->items);
    }
}

void WatchListRegistration::OnPresenceChanged(int32_t lineId, const std::string& extension,
                                              const std::vector<PresenceItem>& items) {
    events_.OnPresenceChanged(lineId, extension, items);
}

void WatchListRegistration::OnPresenceStatusesLoaded() {
    events_.OnPresenceStatusesLoaded();
}

void WatchListRegistration::OnCustomStatus(Message& message) {
    // A message without a custom-status payload is ignored.
    if (const CustomStatusEvent* status = message.payload.Get<CustomStatusEvent>()) {
        events_.OnCustomStatus(*status);
    }
}
