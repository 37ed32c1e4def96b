#include "calls/WatchListRegistration.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <string_view>
#include <unordered_map>

#include "base/ThreadMutex.h"
#include "base/WriteLog.h"
#include "calls/CallEventHeader.h"
#include "calls/CallManagerListener.h"
#include "calls/CallManagerState.h"
#include "calls/CardViewServices.h"
#include "calls/CustomStatusEvent.h"
#include "calls/DecodeHtmlEntities.h"
#include "calls/DialerServices.h"
#include "calls/DialogListEvent.h"
#include "calls/EventRequests.h"
#include "calls/ExtListEvent.h"
#include "calls/IntPairEvent.h"
#include "calls/PresenceEvent.h"
#include "calls/ShellServices.h"
#include "calls/WatchEvents.h"
#include "calls/watch/ExtensionType.h"
#include "calls/watch/HudLine.h"
#include "calls/watch/WatchedPhone.h"
#include "platform/StringTable.h"
#include "protocol/AsciiCase.h"
#include "store/CContactStore.h"
#include "store/HudConfig.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"

namespace {

const CallEventHeader* HeaderOf(const Message& message) {
    return message.header.Get<CallEventHeader>();
}

constexpr int kExtListWaitMs = 60000;
constexpr int kExchangeSource = 1;

// What stands before the first ":" and then before the first "@".
std::string SipUser(const std::string& sipAddress) {
    std::string user = sipAddress.substr(0, sipAddress.find(':'));
    return user.substr(0, user.find('@'));
}

std::string FullName(const HudConfig& hud) {
    if (hud.ownDisplayName.empty()) {
        return hud.queueSipPhone;
    }
    return "\"" + hud.ownDisplayName + "\" " + hud.queueSipPhone;
}

// The exchange's extensions by number (the first one with each number), so that a list of
// 50,000 is matched in one pass instead of one pass per entry, and which numbers a list carried.
// The table holds places in the list, in open addressing: it takes no room per extension and
// copies no number, which for a list of 50,000 is what matching it would otherwise cost. Every
// extension looked at or up is counted in examined.
class ExtensionIndex {
public:
    ExtensionIndex(std::vector<HUDExtension>& list, uint64_t& examined)
        : list_(list), examined_(examined) {
        listed_.assign(list.size(), false);
        first_.reserve(list.size());
        slots_.assign(Capacity(list.size()), kEmpty);
        for (size_t i = 0; i < list.size(); ++i) {
            ++examined_;
            first_.push_back(Place(i));
        }
    }

    // The extension with the number, which the list carries.
    HUDExtension* Find(const std::string& number) {
        ++examined_;
        const uint32_t at = slots_[Slot(number)];
        if (at == kEmpty) {
            return nullptr;
        }
        listed_[at] = true;
        return &list_[at];
    }

    // Only for a number Find did not find.
    void Append(HUDExtension extension) {
        const size_t place = list_.size();
        list_.push_back(std::move(extension));
        listed_.push_back(true);
        if (2 * (used_ + 1) > slots_.size()) {
            // Entered again, at most half full.
            slots_.assign(Capacity(list_.size()), kEmpty);
            used_ = 0;
            for (size_t i = 0; i < first_.size(); ++i) {
                if (first_[i] == i) {
                    Place(i);
                }
            }
        }
        first_.push_back(Place(place));
    }

    // Whether the list carried the number of the extension at that place (when it was there
    // before the list).
    bool Listed(size_t place) const { return listed_[first_[place]]; }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;

    // The slot of the number: where it is, or the empty one where it would go.
    size_t Slot(std::string_view number) const {
        size_t slot = std::hash<std::string_view>{}(number) & (slots_.size() - 1);
        while (slots_[slot] != kEmpty && list_[slots_[slot]].extension != number) {
            slot = (slot + 1) & (slots_.size() - 1);
        }
        return slot;
    }

    // Enters the extension at that place unless one with its number is in: the place of the
    // first with its number.
    size_t Place(size_t place) {
        const size_t slot = Slot(list_[place].extension);
        if (slots_[slot] == kEmpty) {
            slots_[slot] = static_cast<uint32_t>(place);
            ++used_;
        }
        return slots_[slot];
    }

    // Room for that many extensions, at most half full.
    static size_t Capacity(size_t count) { return std::max<size_t>(16, std::bit_ceil(2 * count)); }

    std::vector<HUDExtension>& list_;
    uint64_t& examined_;
    std::vector<uint32_t> slots_;
    size_t used_ = 0;
    // For each place, the place of the first extension with its number.
    std::vector<size_t> first_;
    std::vector<bool> listed_;
};

}  // namespace

WatchListRegistration::WatchListRegistration(CallManagerState& state) : state_(state) {}

WatchListRegistration::~WatchListRegistration() = default;

HudLine* WatchListRegistration::FindLine(int32_t lineId) {
    for (auto& line : lines_) {
        if (line->lineId == lineId) {
            return line.get();
        }
    }
    return nullptr;
}

int WatchListRegistration::Register() {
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
        lines_.push_back(std::make_unique<HudLine>());
        line = lines_.back().get();
    }
    state_.Manager().SetWorkerExtension(hud.queueSipPhone);
    line->password = hud.password;
    line->user = hud.username;
    line->lineId = 0;
    if (state_.Connection().IsDisconnecting()) {
        return 1;
    }
    registrationState_ = 1;
    state_.Manager().SetTimer(CallManagerState::kTimerExtList, kExtListWaitMs);
    if (state_.HasShell()) {
        state_.ShowConnectionStatus("Retrieving extensions list...");
    }
    extListSubscription_ = state_.EventRequestsSender().SubscribeExtList();
    state_.Connection().EnableAutoReconnect();
    return 1;
}

void WatchListRegistration::OnExtListTimeout() {
    state_.Manager().KillTimer(CallManagerState::kTimerExtList);
    if (registrationState_ == 2) {
        return;
    }
    WriteLog("Extlist Receiving timeout: ");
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
    if (header == nullptr || list == nullptr || header->id != extListSubscription_ ||
        extListSubscription_ == 0) {
        return;
    }
    TakeExtList(header->tag, list->entries, list->extensions ? &*list->extensions : nullptr);
    taken_ = message.payload.Take<ExtListEvent>();
    state_.Manager().SetTimer(CallManagerState::kTimerReleaseExtList, 0);
}

void WatchListRegistration::ReleaseTakenList() {
    if (!taken_) {
        return;
    }
    // From the back, as a vector frees what it holds.
    const auto release = [](auto& list) {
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
    state_.Manager().SetTimer(CallManagerState::kTimerReleaseExtList, 0);
}

void WatchListRegistration::OnNotifyExtList(int32_t lineId,
                                            const std::vector<ExtListEntry>& entries) {
    TakeExtList(lineId, entries, nullptr);
}

void WatchListRegistration::TakeExtList(int32_t lineId, const std::vector<ExtListEntry>& entries,
                                        std::vector<HUDExtension>* prepared) {
    HudLine* line = FindLine(lineId);
    if (line == nullptr) {
        return;
    }
    WriteLog("[CM] OnNotifyExtList: line: %d, Ext count: = %d", lineId,
             static_cast<int>(entries.size()));
    if (registrationState_ == 2) {
        UpdateExtensionList(entries, prepared);
        return;
    }
    registrationState_ = 2;
    state_.Manager().KillTimer(CallManagerState::kTimerExtList);
    if (state_.ProfileConfig() == nullptr) {
        return;
    }
    HudConfig& hud = state_.ProfileConfig()->GetHudConfig();
    hud.hudExtensions.clear();
    hud.ownFullName.clear();
    // Nothing below ends the link: a link that is ending stops the list at its first entry.
    if (!entries.empty() && state_.Connection().IsDisconnecting()) {
        return;
    }
    if (prepared != nullptr) {
        hud.hudExtensions = std::move(*prepared);
    } else {
        hud.hudExtensions = MakeHudExtensions(entries);
    }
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
    for (const WatchExtension& watched : hud.watchExtensions) {
        ++examined_;
        listed.emplace(watched.extension, nullptr);
    }
    for (const HUDExtension& extension : hud.hudExtensions) {
        ++examined_;
        const auto found = listed.find(extension.extension);
        if (found != listed.end() && found->second == nullptr) {
            found->second = &extension;
        }
    }
    for (size_t i = 0; i < hud.watchExtensions.size();) {
        WatchExtension& watched = hud.watchExtensions[i];
        const HUDExtension* known = listed[watched.extension];
        if (known == nullptr) {
            WatchedPhone* phone = nullptr;
            {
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
        if (watched.type != known->type) {
            watched.type = known->type;
            hud.watchListChanged = 1;
        }
        watched.display = known->display;
        watched.name = known->name;
        ++i;
    }
    if (!imHandling_) {
        imHandling_ = state_.EventRequestsSender().IncomingIMHandling(line->ownExtension, true);
    }
    RegisterWatchExtensions();
    if (state_.HasShell()) {
        constexpr uint32_t kConnected = 2108;
        state_.Shell().ShowBalloonTip(strings::Load(kConnected), "Halyx",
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
    ExtensionIndex directory(hud.hudExtensions, examined_);
    // The watch list stays as it is until the extensions no longer listed are taken out below.
    std::unordered_map<std::string, WatchExtension*> watchedByNumber;
    for (WatchExtension& watched : hud.watchExtensions) {
        ++examined_;
        watchedByNumber.emplace(watched.extension, &watched);
    }
    // The prepared extensions follow the entries that enter, in their order.
    size_t nextPrepared = 0;
    for (const ExtListEntry& entry : entries) {
        if (state_.Connection().IsDisconnecting()) {
            return;
        }
        if (entry.ext.empty()) {
            continue;
        }
        HUDExtension* made = nullptr;
        if (prepared != nullptr && EntersExchangeExtensions(entry.type) &&
            nextPrepared < prepared->size() && (*prepared)[nextPrepared].extension == entry.ext) {
            made = &(*prepared)[nextPrepared++];
        }
        if (entry.ext == hud.username) {
            const std::string sipUser = SipUser(entry.sipAddress);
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
        if (typeChanged || (nameChanged && watched->userNameSet == 0)) {
            WriteLog("[CM] Update card: %s", entry.ext.c_str());
            WatchedPhone* phone = nullptr;
            {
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
    // The extensions the list no longer carries leave, in their order, each taking its card
    // along when it is watched.
    std::vector<HUDExtension>& extensions = hud.hudExtensions;
    size_t kept = 0;
    for (size_t i = 0; i < extensions.size(); ++i) {
        ++examined_;
        const std::string& extension = extensions[i].extension;
        if (directory.Listed(i)) {
            if (kept != i) {
                extensions[kept] = std::move(extensions[i]);
            }
            ++kept;
            continue;
        }
        if (watchedByNumber.count(extension) == 0) {
            continue;
        }
        auto watched =
            std::find_if(hud.watchExtensions.begin(), hud.watchExtensions.end(),
                         [&](const WatchExtension& w) { return w.extension == extension; });
        if (watched != hud.watchExtensions.end()) {
            WriteLog("[CM] Remove card: %s", extension.c_str());
            WatchedPhone* phone = nullptr;
            {
                MutexGuard guard(line->GetMutex());
                phone = line->FindPhone(extension);
            }
            if (phone != nullptr && state_.HasShell()) {
                state_.CardView().RemoveCard(*phone);
            }
            watched->ReleasePictures();
            hud.watchExtensions.erase(watched);
            changed = true;
        }
    }
    WriteLog("[CM] Extension list updated: %zu new, %zu renamed, %zu of another type, %zu gone",
             added, renamed, retyped, extensions.size() - kept);
    extensions.erase(extensions.begin() + static_cast<std::ptrdiff_t>(kept), extensions.end());
    if (extensions.capacity() > extensions.size() + extensions.size() / 8) {
        // A list that grew by tens of thousands left the room of as many again behind it.
        extensions.shrink_to_fit();
    }
    state_.RefreshConfigCopy();
    if (changed) {
        hud.watchListChanged = 1;
        state_.ProfileConfig()->SaveWatchExtensionSettings();
    }
}

void WatchListRegistration::SubscribePhone(WatchedPhone& phone, bool presence) {
    phone.dialogAnswered = 1;
    if (const uint64_t id = state_.EventRequestsSender().SubscribeDialog(phone.number)) {
        WriteLog("[CM] DLG Subscribe: %s [%llu]", phone.number.c_str(),
                 static_cast<unsigned long long>(id));
        phone.dialogAnswered = 0;
        dialogSubscriptions_[id] = phone.number;
    }
    phone.presenceAnswered = 1;
    if (!presence) {
        return;
    }
    if (const uint64_t id = state_.EventRequestsSender().SubscribePresence(phone.number)) {
        WriteLog("[CM] PRS Subscribe: %s [%llu]", phone.number.c_str(),
                 static_cast<unsigned long long>(id));
        phone.presenceAnswered = 0;
        presenceSubscriptions_[id] = phone.number;
    }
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
    voiceMailSubscription_ = requests.SubscribeMail(hud.queueSipPhone);
    if (voiceMailSubscription_ != 0) {
        WriteLog("[CM] MAIL Subscribe: %s [%llu]", hud.queueSipPhone.c_str(),
                 static_cast<unsigned long long>(voiceMailSubscription_));
    }
    cdrSubscription_ = requests.SubscribeCDR();
    if (cdrSubscription_ != 0) {
        WriteLog("[CM] CDR Subscribe: [%llu]", static_cast<unsigned long long>(cdrSubscription_));
    }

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
        line->ownPhone = std::move(own);
    }
    WatchedPhone& ownPhone = *line->ownPhone;
    if (state_.HasShell() && state_.CardView().AddCard(ownPhone) != 0) {
        SubscribePhone(ownPhone, true);
    }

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
            if (watched.extension != hud.queueSipPhone) {
                pendingWatch_.push_back(watched);
            }
        }
    }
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
    const size_t end = std::min(pendingWatch_.size(), nextWatch_ + kRegisterSlice);
    for (; nextWatch_ < end; ++nextWatch_) {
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
                continue;
            }
            line->AddPhone(std::move(made));
        }
        if (state_.HasShell()) {
            state_.CardView().AddCard(*phone);
        }
        if (contacts != nullptr) {
            ContactFieldMap fields;
            fields["FirstName"] = {0, phone->displayName};
            fields["DisplayName"] = {0, phone->displayName};
            fields["Extension:"] = {1, watched.extension};
            fields["SIP:"] = {1, watched.sipAddress};
            contacts->AddContact(fields, kExchangeSource);
        }
        SubscribePhone(*phone, watched.type == kExtUser);
    }
    if (nextWatch_ < pendingWatch_.size()) {
        state_.Manager().SetTimer(CallManagerState::kTimerRegisterWatch, 0);
        return;
    }
    pendingWatch_.clear();
    pendingWatch_.shrink_to_fit();
    nextWatch_ = 0;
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
    if (answer->first == 0) {
        WriteLog("[CM] OnSubscribed %llu. [FAILED: %d]", static_cast<unsigned long long>(id),
                 answer->second);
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
        if (auto dialog = dialogSubscriptions_.find(id); dialog != dialogSubscriptions_.end()) {
            const std::string extension = dialog->second;
            dialogSubscriptions_.erase(dialog);
            if (WatchedPhone* phone = FindLinePhone(*line, extension)) {
                phone->dialogSubscribed = 0;
                phone->dialogAnswered = 1;
                if (state_.HasShell()) {
                    state_.CardView().ModifyCard(*phone);
                }
            }
        } else if (auto presence = presenceSubscriptions_.find(id);
                   presence != presenceSubscriptions_.end()) {
            const std::string extension = presence->second;
            presenceSubscriptions_.erase(presence);
            if (WatchedPhone* phone = FindLinePhone(*line, extension)) {
                phone->presenceAnswered = 1;
                phone->presenceSubscribed = 0;
                if (state_.HasShell() && state_.CardView().HasCard(*phone)) {
                    state_.CardView().RenderCard(*phone);
                }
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
    if (id == extListSubscription_ || id == voiceMailSubscription_ || id == cdrSubscription_ ||
        line == nullptr) {
        return;
    }
    if (auto dialog = dialogSubscriptions_.find(id); dialog != dialogSubscriptions_.end()) {
        WatchedPhone* phone = FindLinePhone(*line, dialog->second);
        if (phone != nullptr && phone->dialogSubscribed == 0) {
            phone->dialogAnswered = 1;
            phone->dialogSubscribed = 1;
            if (state_.HasShell()) {
                state_.CardView().ModifyCard(*phone);
            }
        }
    }
    if (auto presence = presenceSubscriptions_.find(id); presence != presenceSubscriptions_.end()) {
        WatchedPhone* phone = FindLinePhone(*line, presence->second);
        if (phone != nullptr && phone->presenceSubscribed == 0) {
            phone->presenceAnswered = 1;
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
    for (const auto& [id, extension] : dialogSubscriptions_) {
        WatchedPhone* phone = FindLinePhone(*line, extension);
        if (phone != nullptr && phone->dialogSubscribed != 0) {
            WriteLog("[CM] DLG Unsubscribe: [%llu]", static_cast<unsigned long long>(id));
            requests.Unsubscribe(id);
        }
    }
    dialogSubscriptions_.clear();
    for (const auto& [id, extension] : presenceSubscriptions_) {
        WatchedPhone* phone = FindLinePhone(*line, extension);
        if (phone != nullptr && phone->presenceSubscribed != 0) {
            WriteLog("[CM] PRS Unsubscribe: [%llu]", static_cast<unsigned long long>(id));
            requests.Unsubscribe(id);
        }
    }
    presenceSubscriptions_.clear();
    if (state_.HasShell()) {
        state_.CardView().RemoveAllCards();
    }
    RemoveOwnLine();
    heldAside_.clear();
    // Nothing is left to be made for a line that is gone.
    pendingWatch_.clear();
    nextWatch_ = 0;
    state_.Manager().KillTimer(CallManagerState::kTimerRegisterWatch);
    imHandling_ = false;
    voiceMailSubscription_ = 0;
    extListSubscription_ = 0;
    cdrSubscription_ = 0;
    registrationState_ = 0;
    // Nothing waits for an extension list any more: a wait left running would end the next
    // connection attempt as if the operator had asked for it, and stop reconnecting.
    state_.Manager().KillTimer(CallManagerState::kTimerExtList);
    return 1;
}

void WatchListRegistration::FollowHeldAside() {
    std::vector<std::string> now = state_.Calls().HeldAsideNumbers();
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    if (now == heldAside_) {
        return;
    }
    std::vector<std::string> changed;
    std::set_symmetric_difference(now.begin(), now.end(), heldAside_.begin(), heldAside_.end(),
                                  std::back_inserter(changed));
    heldAside_ = std::move(now);
    HudLine* line = FindLine(0);
    if (line == nullptr) {
        return;
    }
    for (const std::string& number : changed) {
        WatchedPhone* phone = FindLinePhone(*line, number);
        if (phone == nullptr) {
            continue;
        }
        phone->heldAside = std::binary_search(heldAside_.begin(), heldAside_.end(), number) ? 1 : 0;
        if (state_.HasShell() && state_.CardView().HasCard(*phone)) {
            state_.CardView().RenderCard(*phone);
        }
    }
}

int WatchListRegistration::RemoveOwnLine() {
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
        if ((*it)->lineId == 0) {
            {
                MutexGuard guard((*it)->GetMutex());
                (*it)->RemoveAllPhones();
            }
            lines_.erase(it);
            return 1;
        }
    }
    return 0;
}

namespace {

bool HasExtension(const std::vector<WatchExtension>& list, const std::string& extension) {
    return std::any_of(list.begin(), list.end(),
                       [&](const WatchExtension& entry) { return entry.extension == extension; });
}

// The first subscription of the extension in the map, compared exactly or ignoring case.
std::map<uint64_t, std::string>::iterator FindSubscription(std::map<uint64_t, std::string>& map,
                                                           const std::string& extension,
                                                           bool ignoreCase) {
    return std::find_if(map.begin(), map.end(), [&](const auto& entry) {
        return ignoreCase ? EqualsNoCase(entry.second, extension) : entry.second == extension;
    });
}

}  // namespace

void WatchListRegistration::OnSynchronize(const HudConfig& oldConfig, const HudConfig& newConfig) {
    WriteLog("[CM] OnSynchronize ");
    std::vector<std::string> toUnregister;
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
        EventRequests& requests = state_.EventRequestsSender();
        for (const std::string& extension : toUnregister) {
            WatchedPhone* phone = nullptr;
            {
                MutexGuard guard(line->GetMutex());
                phone = line->FindPhone(extension);
            }
            if (phone == nullptr) {
                WriteLog("[CM] ERROR: Phone is NULL. Ext:%s", extension.c_str());
                continue;
            }
            if (phone->dialogSubscribed != 0) {
                auto found = FindSubscription(dialogSubscriptions_, extension, false);
                if (found != dialogSubscriptions_.end()) {
                    WriteLog("[CM] DLG Unsubscribe: %s [%llu]", extension.c_str(),
                             static_cast<unsigned long long>(found->first));
                    requests.Unsubscribe(found->first);
                    dialogSubscriptions_.erase(found);
                }
            }
            if (phone->presenceSubscribed != 0) {
                auto found = FindSubscription(presenceSubscriptions_, extension, false);
                if (found != presenceSubscriptions_.end()) {
                    WriteLog("[CM] PRS Unsubscribe: %s [%llu]", extension.c_str(),
                             static_cast<unsigned long long>(found->first));
                    requests.Unsubscribe(found->first);
                    presenceSubscriptions_.erase(found);
                }
            }
            WriteLog("[CM] RemovePhone,  Ext: %s", extension.c_str());
            if (state_.HasShell()) {
                state_.CardView().RemoveCard(*phone);
            }
            // The entry has left the profile's list: the phone was the pictures' last user.
            phone->picture.reset();
            phone->thumbnail.reset();
            line->RemovePhone(extension);
        }
        for (const WatchExtension& entry : toRegister) {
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
    EventRequests& requests = state_.EventRequestsSender();
    if (phone.dialogSubscribed != 0) {
        auto found = FindSubscription(dialogSubscriptions_, number, true);
        if (found != dialogSubscriptions_.end()) {
            WriteLog("[CM] DLG Unsubscribe: %s [%llu]", number.c_str(),
                     static_cast<unsigned long long>(found->first));
            requests.Unsubscribe(found->first);
            dialogSubscriptions_.erase(found);
        }
    }
    if (phone.presenceSubscribed != 0) {
        auto found = FindSubscription(presenceSubscriptions_, number, true);
        if (found != presenceSubscriptions_.end()) {
            WriteLog("[CM] PRS Unsubscribe: %s [%llu]", number.c_str(),
                     static_cast<unsigned long long>(found->first));
            requests.Unsubscribe(found->first);
            presenceSubscriptions_.erase(found);
        }
    }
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
    hud.watchListChanged = 1;
    state_.ProfileConfig()->SaveWatchExtensionSettings();
    if (WinConfig* copy = state_.ConfigCopy()) {
        copy->GetHudConfig().watchExtensions = hud.watchExtensions;
    }
}

void WatchListRegistration::RenameCard(WatchedPhone& phone, const std::string& name, bool restore) {
    if (state_.ProfileConfig() == nullptr) {
        return;
    }
    HudConfig& hud = state_.ProfileConfig()->GetHudConfig();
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
    if (state_.HasShell() && state_.CardView().HasCard(phone)) {
        state_.CardView().UpdateCallState(phone);
    } else {
        WriteLog("[WATCHLIST] ModifyCard: Watched card not found. %p", static_cast<void*>(&phone));
    }
    state_.ProfileConfig()->UpdateWatchExtName(phone.number, phone.displayName, restore ? 1 : 0);
    if (WinConfig* copy = state_.ConfigCopy()) {
        copy->GetHudConfig().watchExtensions = hud.watchExtensions;
    }
}

// ---- events of the watched extensions ----

WatchedPhone* WatchListRegistration::FindLinePhone(HudLine& line, const std::string& extension) {
    if (!line.ownExtension.empty() && extension == line.ownExtension) {
        return line.ownPhone.get();
    }
    return line.FindPhone(extension);
}

void WatchListRegistration::OnDialog(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const DialogListEvent* list = message.payload.Get<DialogListEvent>();
    if (header == nullptr || list == nullptr) {
        return;
    }
    auto found = dialogSubscriptions_.find(header->id);
    if (found != dialogSubscriptions_.end()) {
        const std::string extension = found->second;
        OnDliagInfoNotify(header->tag, extension, list->dialogs);
    }
}

void WatchListRegistration::OnDliagInfoNotify(int32_t lineId, const std::string& extension,
                                              const std::vector<DialogInfo>& dialogs) {
    HudLine* line = FindLine(lineId);
    if (line == nullptr) {
        WriteLog("[CM] OnDliagInfoNotify error: %d", lineId);
        return;
    }
    WatchedPhone* phone = FindLinePhone(*line, extension);
    if (phone == nullptr) {
        return;
    }
    const HudConfig* directory =
        state_.ProfileConfig() ? &state_.ProfileConfig()->GetHudConfig() : nullptr;
    const auto showCallState = [&] {
        if (state_.HasShell() && state_.CardView().HasCard(*phone)) {
            state_.CardView().UpdateCallState(*phone);
        } else {
            WriteLog("[WATCHLIST] ModifyCard: Watched card not found. %p",
                     static_cast<void*>(phone));
        }
    };
    // The own phone's card follows each dialog beside the phone pane. Another card shows the
    // notification once, after all of its dialogs: a queue reports a thousand callers in one,
    // and laying the card (and its callers' pop-up) out for each would cost the window seconds.
    const bool own = phone->ownPhone != 0;
    for (const DialogInfo& dialog : dialogs) {
        ApplyDialogInfo(*phone, extension, dialog, directory, state_.Now());
        if (own) {
            showCallState();
            if (state_.HasShell()) {
                state_.Dialer().OnDlgEvent(dialog);
            }
        }
    }
    if (!own && !dialogs.empty()) {
        showCallState();
    }
}

void WatchListRegistration::OnPresence(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const PresenceEvent* presence = message.payload.Get<PresenceEvent>();
    if (header == nullptr || presence == nullptr) {
        return;
    }
    auto found = presenceSubscriptions_.find(header->id);
    if (found != presenceSubscriptions_.end()) {
        const std::string extension = found->second;
        OnPresenceChanged(header->tag, extension, presence->items);
    }
}

void WatchListRegistration::OnPresenceChanged(int32_t lineId, const std::string& extension,
                                              const std::vector<PresenceItem>& items) {
    WriteLog("[CM] OnPresenceChanged: %s ", extension.c_str());
    HudLine* line = FindLine(lineId);
    if (line == nullptr) {
        return;
    }
    WatchedPhone* phone = FindLinePhone(*line, extension);
    if (phone == nullptr) {
        return;
    }
    const int mask = ApplyPresenceItems(*phone, items);
    if (mask == 0) {
        return;
    }
    phone->presenceChanges = mask;
    if (!state_.HasShell()) {
        return;
    }
    if (state_.CardView().HasCard(*phone)) {
        state_.CardView().SetPresence(*phone);
    }
    if (phone->ownPhone != 0) {
        state_.Dialer().UpdateLineStatus(mask, true);
    }
}

void WatchListRegistration::OnPresenceStatusesLoaded() {
    // The statuses come over a link of their own and often land after the exchange has told the
    // own presence; the status menus mark the own status only once the card has found it there.
    constexpr int32_t kStatusChanged = 8;
    HudLine* line = FindLine(0);
    WatchedPhone* own = line != nullptr ? line->ownPhone.get() : nullptr;
    if (own == nullptr || own->status.empty() || !state_.HasShell() ||
        !state_.CardView().HasCard(*own)) {
        return;
    }
    own->presenceChanges = kStatusChanged;
    state_.CardView().SetPresence(*own);
}

void WatchListRegistration::OnCustomStatus(Message& message) {
    const CustomStatusEvent* status = message.payload.Get<CustomStatusEvent>();
    HudLine* line = FindLine(0);
    if (status == nullptr || line == nullptr) {
        return;
    }
    WatchedPhone* phone = FindLinePhone(*line, status->extension);
    if (phone == nullptr) {
        return;
    }
    if (ApplyCustomStatus(*phone, status->status, status->note) == CustomStatusResult::Changed &&
        state_.HasShell()) {
        state_.CardView().RefreshCard(*phone);
    }
}
