#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "callcontrol/PresenceItem.h"
#include "watch/WatchDialog.h"

struct DialogInfo;
class WatchDirectory;
struct WatchedPhone;

// How the dialog, presence and custom-status events of a watched extension change its phone.
// The call manager finds the phone and redraws its card; these only change the phone, so the
// rules can be checked without a manager or a view.

// "Trying", "Proceeding", "Early", "Terminated", "Confirmed", "None"; empty for any other value.
const char* GetDialogStateName(int state);

// The part of a dialog record the watch model reads; the remote display name with its
// character entities decoded.
WatchDialog MakeWatchDialog(const DialogInfo& info);

// Applies one dialog record of the extension to its phone: adds or refreshes the call and moves
// the call and the phone's line state on by the record's dialog state. now: seconds since 1970.
// False when the record was stale (a state the call has passed, or any after its end) and left
// the phone as it was; a repeat of the call's state refreshes its party only.
bool ApplyDialogInfo(WatchedPhone& phone, const std::string& extension, const DialogInfo& info,
                     const WatchDirectory* directory, int64_t now);

// Applies the presence items in order; returns what changed (1 do not disturb, 2 forwarding,
// 4 call waiting, 8 status), 0 when nothing did. The phone's presence changes are not touched.
int ApplyPresenceItems(WatchedPhone& phone, const std::vector<PresenceItem>& items);

enum class CustomStatusResult {
    Mismatch,   // the note is for another status than the phone's; dropped
    Unchanged,  // stored under its status; the phone's custom note was already this
    Changed,    // the phone's custom note changed: its card wants repainting
};

CustomStatusResult ApplyCustomStatus(WatchedPhone& phone, const std::string& status,
                                     const std::string& note);
