#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "platform/Picture.h"
#include "watch/DialogProgress.h"
#include "watch/QueueCallerMap.h"
#include "watch/WatchCallInfo.h"
#include "watch/WatchDialog.h"
#include "watch/WatchDirectory.h"

// A status as the operator reads and hears it: the three the console knows ("Online", "Away" and
// "DND" or "Do not disturb", in any case) in the operator's language, any other as the exchange
// gave it. What the exchange is sent stays the exchange's word.
std::string PresenceWord(const std::string& status);

// The live state of one watched extension: presence, custom note and current calls. Used on the
// GUI thread only.
struct WatchedPhone {
    std::string number;
    std::string displayName;
    int32_t line = -1;
    int32_t dialogSubscribed = 0;
    int32_t dialogAnswered = 0;
    int32_t presenceSubscribed = 0;
    int32_t presenceAnswered = 0;
    int32_t dndKnown = 0;
    int32_t dnd = 0;
    int32_t callWaitingKnown = 0;
    int32_t callWaiting = 0;
    int32_t forwardingKnown = 0;
    int32_t forwarding = 0;
    int32_t statusKnown = 0;
    std::string status = "Offline";
    std::string customNote;
    std::map<std::string, std::string> notesByStatus;
    std::list<WatchCallInfo> calls;  // in order of arrival; entries keep their address
    // The ends of its calls: a report that comes after a call's end never brings it back. Where
    // a call under way has come is its entry's dialog state.
    DialogProgress dialogs;
    int32_t callCount = 0;
    int32_t presenceChanges = 0;  // 1 DND, 2 forwarding, 4 call waiting, 8 status
    int32_t type = 0;
    int32_t ownPhone = 0;
    int32_t lineState = 0;  // PhoneState for the card
    // The operator holds this extension's call aside (he consults another party while it
    // waits): set by the call manager when its calls change, read by the card.
    int32_t heldAside = 0;
    std::shared_ptr<const Picture> picture;
    std::shared_ptr<const Picture> thumbnail;

    std::string GetStatus() const { return status; }
    std::string GetCustomStatus() const { return customNote; }

    // Adds the dialog's call, or refreshes it when the phone has it; callId receives the id.
    // directory (may be none) names internal callers; now (seconds since 1970) is when a new
    // call is first seen. A dialog state without a place in a call's life ("None") leaves where
    // the call has come.
    WatchCallInfo* AddCallInfo(const WatchDialog& dialog, uint64_t& callId,
                               const WatchDirectory* directory, int64_t now);
    WatchCallInfo* FindCallInfo(uint64_t callId);
    // 1, or 0 when the call is unknown. now: seconds since 1970, from which a call picked up
    // elapsedSeconds ago started talking.
    int ChangeCallState(uint64_t callId, PhoneState state, int64_t elapsedSeconds, int activeValue,
                        int64_t now);
    void RemoveCallInfo(uint64_t callId);
    void SetStateForCall(uint64_t callId, int value);
    int GetFirstCallInfo(WatchCallInfo& entry) const;
    int FindRingingOrActiveCall(WatchCallInfo& entry) const;
    // 1 when some call's remote party equals text, ignoring case.
    int HasCallWithParty(const std::string& text) const;
    // Active calls; earliest receives the earliest start among them (talk start, or created
    // when not answered yet), 0 when there is none.
    int CountActiveCalls(int64_t& earliest) const;
    // The "known" flag of kind 1 call waiting, 2 DND, 4 forwarding, 5 status; else 0.
    int GetCounter(int kind) const;
    std::string LookupDisplayName(const std::string& text) const;
    // Empties the callers and fills them with the phone's active calls that are off hook.
    void FillQueueCallerMap(QueueCallerMap& callers) const;
};
