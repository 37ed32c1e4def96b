/*
 * Keeps a watched phone's current calls and answers the card's questions about them. AddCallInfo
 * creates or refreshes a call from a dialog record, ChangeCallState moves its card state and
 * starts its talk clock, and RemoveCallInfo drops it; callCount follows each add and removal. The
 * reading methods walk the calls in their stored order, where the front one decides the line
 * state. PresenceWord turns presence texts into the operator's words.
 */
#include "watch/WatchedPhone.h"

#include "base/StringUtils.h"
#include "base/WriteLog.h"
#include "platform/StringTable.h"
#include "watch/HUDExtension.h"
#include "watch/WatchExtension.h"

// Lower-casing makes the match case-insensitive, so "Away" and "AWAY" both give the away word. Any
// other status is returned as it came.
std::string PresenceWord(const std::string& status) {
    const std::string lower = StringUtils::Lowered(status);
    if (lower == "online") {
        return strings::Load(StringId::kOnline);
    }
    if (lower == "away") {
        return strings::Load(StringId::kAway);
    }
    if (lower == "dnd" || lower == "do not disturb") {
        return strings::Load(StringId::kDoNotDisturb);
    }
    return status;
}

WatchCallInfo* WatchedPhone::FindCallInfo(uint64_t callId) {
    for (WatchCallInfo& entry : calls) {
        if (entry.callId == callId) {
            return &entry;
        }
    }
    return nullptr;
}

WatchCallInfo* WatchedPhone::AddCallInfo(const WatchDialog& dialog, uint64_t& callId,
                                         const WatchDirectory* directory, int64_t now) {
    // The out parameter receives the record's call id whether the call is new or already known.
    callId = dialog.callId;
    WatchCallInfo* entry = FindCallInfo(callId);
    if (entry == nullptr) {
        WatchCallInfo added;
        added.callId = callId;
        // created is set only when the call is first seen; later records leave it alone.
        added.created = now;
        calls.push_back(added);
        entry = &calls.back();
        ++callCount;
        WriteLog("[CM] AddCallInfo[%s]: %llu. L[%s]. R[%s]. State: %d. In use: %d", number.c_str(),
                 static_cast<unsigned long long>(callId), dialog.localUser.c_str(),
                 dialog.remoteUser.c_str(), dialog.dialogState, callCount);
    }
    // Each record replaces the parties, the display name, the direction and the call state, so the
    // latest record wins. created, talkStart, active and state survive it.
    entry->displayName = dialog.remoteDisplayName;
    entry->remoteParty = dialog.remoteUser;
    // Anonymous or empty users show as "N/A", yet host and port are still appended: user
    // "anonymous" at host "pbx" with port "5060" gives "N/A@pbx:5060".
    if (entry->remoteParty == "anonymous" || entry->remoteParty.empty()) {
        entry->remoteParty = "N/A";
    }
    if (!dialog.remoteHost.empty()) {
        entry->remoteParty += "@" + dialog.remoteHost;
        // The port is added only together with a host; without a host it is dropped.
        if (!dialog.remotePort.empty()) {
            entry->remoteParty += ":" + dialog.remotePort;
        }
    }
    entry->localParty = dialog.localUser;
    if (!dialog.localHost.empty()) {
        entry->localParty += "@" + dialog.localHost;
    }
    // The watch entry's exchange name (name, not the user display name) replaces the record's
    // display name even when it is empty. Only then does the exchange list fill a name that is
    // still empty.
    if (dialog.remoteHost.empty() && directory != nullptr) {
        // A party of the exchange itself: name it as the watch list or the exchange does.
        if (const WatchExtension* watched = directory->FindWatchExtension(dialog.remoteUser)) {
            entry->displayName = watched->name;
        }
        if (entry->displayName.empty()) {
            if (const HUDExtension* known = directory->FindHudExtension(dialog.remoteUser)) {
                entry->displayName = known->name;
            }
        }
    }
    // An unranked state (kNone or an unknown value) does not overwrite a ranked one, but is taken
    // while the call has none: confirmed followed by None keeps confirmed.
    if (DialogProgress::HasPlace(dialog.dialogState) ||
        !DialogProgress::HasPlace(entry->dialogState)) {
        entry->dialogState = dialog.dialogState;
    }
    entry->direction = dialog.direction;
    entry->callState = dialog.callState;
    return entry;
}

int WatchedPhone::ChangeCallState(uint64_t callId, PhoneState state, int64_t elapsedSeconds,
                                  int activeValue, int64_t now) {
    WatchCallInfo* entry = FindCallInfo(callId);
    if (entry == nullptr) {
        WriteLog("WARNING: WP ChangeCallState: %s, State: %s. %llu. Call Not Found", number.c_str(),
                 GetPhoneStateName(state), static_cast<unsigned long long>(callId));
        return 0;
    }
    // The talk clock starts only on entering off-hook, backdated by the elapsed seconds: now 1000
    // with 30 elapsed gives talkStart 970. A repeated off-hook keeps the first value.
    if (state == kPhoneOffHook && entry->state != kPhoneOffHook) {
        entry->talkStart = now - elapsedSeconds;
    }
    entry->state = state;
    // Only the value 1 counts as active; any other value clears it.
    entry->active = activeValue == 1 ? 1 : 0;
    return 1;
}

void WatchedPhone::RemoveCallInfo(uint64_t callId) {
    for (auto it = calls.begin(); it != calls.end(); ++it) {
        if (it->callId == callId) {
            calls.erase(it);
            --callCount;
            WriteLog("[CM] RemoveCallInfo[%s]: %llu removed. In use: %d", number.c_str(),
                     static_cast<unsigned long long>(callId), callCount);
            return;
        }
    }
    WriteLog("[CM] RemoveCallInfo[%s]: No such call. %llu", number.c_str(),
             static_cast<unsigned long long>(callId));
}

void WatchedPhone::SetStateForCall(uint64_t callId, int value) {
    // Only a change for the front call, or one made while no call is held, sets the line state; a
    // change for a later call leaves it.
    if (calls.empty() || calls.front().callId == callId) {
        lineState = value;
    }
}

int WatchedPhone::GetFirstCallInfo(WatchCallInfo& entry) const {
    if (calls.empty()) {
        return 0;
    }
    entry = calls.front();
    return 1;
}

// The first call in stored order that is ringing or active is copied out, and 1 is returned.
int WatchedPhone::FindRingingOrActiveCall(WatchCallInfo& entry) const {
    for (const WatchCallInfo& call : calls) {
        if (call.state == kPhoneRing || call.active != 0) {
            entry = call;
            return 1;
        }
    }
    return 0;
}

// The whole party text, host and port included, is compared, ignoring case.
int WatchedPhone::HasCallWithParty(const std::string& text) const {
    for (const WatchCallInfo& call : calls) {
        if (StringUtils::EqualsIgnoringCase(call.remoteParty, text)) {
            return 1;
        }
    }
    return 0;
}

// Only active calls count, each with its talk start, or with its creation time while unanswered;
// earliest stays 0 when none is active. Active calls with talkStart 0 and created 500, and with
// talkStart 450, give 2 and an earliest of 450.
int WatchedPhone::CountActiveCalls(int64_t& earliest) const {
    int count = 0;
    earliest = 0;
    for (const WatchCallInfo& call : calls) {
        if (call.active == 0) {
            continue;
        }
        const int64_t start = call.talkStart != 0 ? call.talkStart : call.created;
        if (count == 0 || start < earliest) {
            earliest = start;
        }
        ++count;
    }
    return count;
}

// Only kinds 1, 2, 4 and 5 have a counter; 3 and any other kind give 0.
int WatchedPhone::GetCounter(int kind) const {
    switch (kind) {
        case 1:
            return callWaitingKnown;
        case 2:
            return dndKnown;
        case 4:
            return forwardingKnown;
        case 5:
            return statusKnown;
        default:
            return 0;
    }
}

// find leaves the map unchanged, so a text with no entry gives empty text and adds nothing.
std::string WatchedPhone::LookupDisplayName(const std::string& text) const {
    auto found = notesByStatus.find(text);
    return found != notesByStatus.end() ? found->second : std::string();
}

void WatchedPhone::FillQueueCallerMap(QueueCallerMap& callers) const {
    // Filled over what it held: an open queue pop-up fills it at every change of the queue's
    // calls, and its entries keep the room their texts had.
    size_t count = 0;
    for (const WatchCallInfo& call : calls) {
        // Only answered calls that are still active are listed: off-hook with active set.
        if (call.state != kPhoneOffHook || call.active == 0) {
            continue;
        }
        if (count < callers.size()) {
            QueueCaller& caller = callers[count];
            caller.remoteParty = call.remoteParty;
            caller.displayName = call.displayName;
            caller.talkStart = call.talkStart;
        } else {
            callers.push_back(QueueCaller{call.remoteParty, call.displayName, call.talkStart});
        }
        ++count;
    }
    // resize drops the entries left from a longer earlier fill: 3 calls listed now after 5 before
    // leave 3.
    callers.resize(count);
}
