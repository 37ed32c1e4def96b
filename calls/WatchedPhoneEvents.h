#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "messages/subscription/DialogInfo.h"

class CallManagerState;
struct CustomStatusEvent;
struct PresenceItem;
class WatchLines;

// What the watched extensions' events change on their phones, and the cards that show them:
// dialogs, presence, custom statuses and the calls the operator holds aside. On the call
// manager's GUI thread only; the phones are found in the lines the registration keeps.
class WatchedPhoneEvents {
public:
    WatchedPhoneEvents(CallManagerState& state, WatchLines& lines);

    void OnDialogs(int32_t lineId, const std::string& extension,
                   const std::vector<DialogInfo>& dialogs);
    void OnPresenceChanged(int32_t lineId, const std::string& extension,
                           const std::vector<PresenceItem>& items);
    void OnCustomStatus(const CustomStatusEvent& status);
    // The exchange's presence statuses were loaded: the own card looks its status up again.
    void OnPresenceStatusesLoaded();
    // After each change of the calls: the phones whose calls the operator now holds aside, or
    // no longer does, are marked and their cards laid out again. The call table is looked at
    // once here, never by a card.
    void FollowHeldAside();
    // The line is gone: nothing is held aside on it any more.
    void ForgetHeldAside() { heldAside_.clear(); }

private:
    CallManagerState& state_;
    WatchLines& lines_;
    // The numbers held aside when last looked, sorted.
    std::vector<std::string> heldAside_;
};
