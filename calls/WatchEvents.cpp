/*
 * Applies the exchange's dialog, presence and custom-status reports to a watched phone.
 * ApplyDialogInfo logs each record, drops stale ones through the phone's DialogProgress, then adds
 * or refreshes the call and sets the call's and the phone's state from the record's dialog state.
 * ApplyPresenceItems and ApplyCustomStatus compare each value with the phone's and report what
 * changed.
 */
#include "calls/WatchEvents.h"

#include "base/WriteLog.h"
#include "callcontrol/DecodeHtmlEntities.h"
#include "messages/subscription/DialogInfo.h"
#include "watch/DialogProgress.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"
#include "xmlrpc/AsciiCase.h"

namespace {

constexpr int32_t kTrying = DialogProgress::kTrying;
constexpr int32_t kProceeding = DialogProgress::kProceeding;
constexpr int32_t kEarly = DialogProgress::kEarly;
constexpr int32_t kTerminated = DialogProgress::kTerminated;
constexpr int32_t kConfirmed = DialogProgress::kConfirmed;

// The exchange's dialog event for a call that ended because the far end was busy.
constexpr int32_t kEventBusy = 4;

// The bits of ApplyPresenceItems' result, one for each kind of item.
enum PresenceMask : int {
    kMaskDnd = 1,
    kMaskForwarding = 2,
    kMaskCallWaiting = 4,
    kMaskStatus = 8,
};

// Do not disturb and forwarding: a value counts once, until the other value arrives.
void ApplySwitch(int32_t flag, int32_t& value, int32_t& known, int bit, int& mask) {
    // Flags 0 and 1 set off and on; any other flag is ignored. Example: value 0, known 0, flag 0
    // makes known 1 and sets the bit; a second flag 0 then changes nothing.
    if (flag == 0) {
        if (value != 0 || known == 0) {
            value = 0;
            known = 1;
            mask |= bit;
        }
    } else if (flag == 1) {
        if (value == 0 || known == 0) {
            value = 1;
            known = 1;
            mask |= bit;
        }
    }
}

}  // namespace

const char* GetDialogStateName(int state) {
    // Passes "" as the name of any state DialogProgress does not know.
    return DialogProgress::StateName(state, "");
}

WatchDialog MakeWatchDialog(const DialogInfo& info) {
    WatchDialog dialog;
    dialog.callId = info.callId;
    dialog.direction = info.dir;
    dialog.dialogState = info.dlgState;
    dialog.callState = info.callState;
    dialog.localUser = info.local.user;
    dialog.localHost = info.local.host;
    dialog.localPort = info.local.port;
    // Only the display name is decoded; user, host and port are copied as received.
    DecodeHtmlEntities(info.remote.displayName, dialog.remoteDisplayName);
    dialog.remoteUser = info.remote.user;
    dialog.remoteHost = info.remote.host;
    dialog.remotePort = info.remote.port;
    return dialog;
}

bool ApplyDialogInfo(WatchedPhone& phone, const std::string& extension, const DialogInfo& info,
                     const WatchDirectory* directory, int64_t now) {
    // A record with call id 0 names no call: only the phone's state for call 0 moves, busy on
    // trying and idle on terminated, and the record is always taken.
    if (info.callId == 0) {
        WriteLog("[CM] DLG: Ext: %s. %s Event: %d. CallID = 0", extension.c_str(),
                 GetDialogStateName(info.dlgState), info.event);
        if (info.dlgState == kTrying) {
            phone.SetStateForCall(0, kPhoneBusy);
        } else if (info.dlgState == kTerminated) {
            phone.SetStateForCall(0, kPhoneIdle);
        }
        return true;
    }
    WriteLog("[CM] DLG: %llu. %s. %s Q:%d. Event: %d. Dur: %d",
             static_cast<unsigned long long>(info.callId), extension.c_str(),
             GetDialogStateName(info.dlgState), info.callState, info.event, info.dur);
    // A call's state never goes back: a report of a state the call has passed, or of any state
    // once it has ended, came late or out of order and is logged, not shown.
    const WatchCallInfo* known = phone.FindCallInfo(info.callId);
    // TakeAt compares the record's state with the call's last one, kNone for a call not yet known,
    // and returns the step that IsStale judges.
    const DialogProgress::Step step = phone.dialogs.TakeAt(
        info.callId, info.callGuid, known != nullptr ? known->dialogState : DialogProgress::kNone,
        info.dlgState);
    if (DialogProgress::IsStale(step)) {
        WriteLog("[CM] DLG: %llu. %s. %s ignored: the call %s",
                 static_cast<unsigned long long>(info.callId), extension.c_str(),
                 GetDialogStateName(info.dlgState), DialogProgress::StaleReason(step));
        return false;
    }
    // Every call of an attendant counts as active; other extensions say so per call.
    const int activeValue = phone.type != kExtAttendant ? info.callState : 1;
    uint64_t id = 0;
    // AddCallInfo adds the call or refreshes a known one and gives back the id the state changes
    // below use.
    phone.AddCallInfo(MakeWatchDialog(info), id, directory, now);
    switch (info.dlgState) {
        case kTrying:
            phone.ChangeCallState(id, kPhoneBusy, info.dur, activeValue, now);
            phone.SetStateForCall(id, kPhoneBusy);
            break;
        case kProceeding:
        case kEarly:
            phone.ChangeCallState(id, kPhoneRing, info.dur, activeValue, now);
            phone.SetStateForCall(id, kPhoneRing);
            break;
        // The call leaves first; a busy end then shows busy on a line phone that is not an
        // attendant, and otherwise the phone turns idle only when no call is left.
        case kTerminated:
            phone.RemoveCallInfo(id);
            if (info.event == kEventBusy && phone.type != kExtAttendant && phone.line >= 0) {
                phone.SetStateForCall(id, kPhoneBusy);
            } else if (phone.calls.empty()) {
                phone.SetStateForCall(id, kPhoneIdle);
            }
            break;
        case kConfirmed:
            phone.ChangeCallState(id, kPhoneOffHook, info.dur, activeValue, now);
            phone.SetStateForCall(id, kPhoneOffHook);
            break;
        // Any other dialog state refreshes the call's party but moves no state.
        default:
            break;
    }
    return true;
}

int ApplyPresenceItems(WatchedPhone& phone, const std::vector<PresenceItem>& items) {
    int mask = 0;
    for (const PresenceItem& item : items) {
        switch (item.kind) {
            case PresenceItem::KindDoNotDisturb:
                ApplySwitch(item.flag, phone.dnd, phone.dndKnown, kMaskDnd, mask);
                break;
            case PresenceItem::KindForwarding:
                ApplySwitch(item.flag, phone.forwarding, phone.forwardingKnown, kMaskForwarding,
                            mask);
                break;
            case PresenceItem::KindCallWaiting:
                // Call waiting off also forgets that a value was known, so every "off" counts.
                if (item.flag == 0) {
                    if (phone.callWaiting != 0 || phone.callWaitingKnown == 0) {
                        phone.callWaiting = 0;
                        phone.callWaitingKnown = 0;
                        mask |= kMaskCallWaiting;
                    }
                } else if (item.flag == 1) {
                    if (phone.callWaiting == 0 || phone.callWaitingKnown == 0) {
                        phone.callWaiting = 1;
                        phone.callWaitingKnown = 1;
                        mask |= kMaskCallWaiting;
                    }
                }
                break;
            case PresenceItem::KindStatus:
                // The status text is compared exactly; a report that arrives while statusKnown is
                // 0 counts even when the text matches.
                if (item.text != phone.status || phone.statusKnown == 0) {
                    phone.statusKnown = 1;
                    phone.status = item.text;
                    mask |= kMaskStatus;
                }
                break;
            default:
                break;
        }
    }
    return mask;
}

CustomStatusResult ApplyCustomStatus(WatchedPhone& phone, const std::string& status,
                                     const std::string& note) {
    // The status must match the phone's, ignoring ASCII case, or the note is dropped.
    if (!EqualsNoCase(phone.status, status)) {
        WriteLog("OnlineStatus mismatch. Current:%s. Update:%s", phone.status.c_str(),
                 status.c_str());
        return CustomStatusResult::Mismatch;
    }
    // The note is stored under its status even when unchanged, so notesByStatus keeps the latest
    // note of each status.
    phone.notesByStatus[status] = note;
    if (phone.customNote == note) {
        return CustomStatusResult::Unchanged;
    }
    phone.customNote = note;
    return CustomStatusResult::Changed;
}
