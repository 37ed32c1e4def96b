#pragma once

#include <cstdint>
#include <string>

#include "platform/Message.h"

// Requests of the panes, cards, lists and alerts to the main frame; every pointer they carry is
// borrowed for the send and stays the sender's. A posted request carries no borrowed record.

// wParam the tray icon's id, lParam the notification code; 1 when the frame handled it.
inline constexpr MessageCode WM_MF_TRAY_NOTIFY = WM_APP + 0x25;
// wParam the mode; the payload borrows the WatchedPhone (number and display name), or the number
// alone (std::string: a list's row called from the keyboard).
inline constexpr MessageCode WM_MF_MAKE_CALL = WM_APP + 0x26;
// wParam the call id.
inline constexpr MessageCode WM_MF_INTERCEPT_CALL = WM_APP + 0x27;
// wParam the mode; the payload borrows the WatchedPhone; 1 without one.
inline constexpr MessageCode WM_MF_PARK_OR_PICKUP = WM_APP + 0x28;

// wParam unused; the payload borrows the number text (std::string); lParam the control id of
// the pane that gets it: 1036 the dialer, 1040 the messenger, any other the last active pane.
inline constexpr MessageCode WM_MF_SET_PHONE_NUMBER = WM_APP + 0x30;
// The header borrows the extension, the payload the status (both std::string).
inline constexpr MessageCode WM_MF_SET_ONLINE_STATUS = WM_APP + 0x33;
// Posted: the payload owns the extension number (std::string), looked up when handled, so a
// phone removed in between is never touched.
inline constexpr MessageCode WM_MF_REMOVE_CARD = WM_APP + 0x34;
// The header borrows the new name (std::string; none restores the exchange's name), the payload
// the WatchedPhone.
inline constexpr MessageCode WM_MF_RENAME_CARD = WM_APP + 0x35;
// The payload borrows the VoiceMessage to delete; the result is 1 when the request went out.
inline constexpr MessageCode WM_MF_DELETE_VOICEMAIL = WM_APP + 0x38;
// The payload borrows the VoiceMessage to play, open or download; 1 when it went.
inline constexpr MessageCode WM_MF_PLAY_VOICEMAIL = WM_APP + 0x39;
// Fetches the exchange's speed-dial list again.
inline constexpr MessageCode WM_MF_LOAD_SPEED_DIAL = WM_APP + 0x3B;
// Brings the messenger forward with the conversation of a message: wParam the message's id,
// lParam as the alert gave it. The incoming-message alert sends it to the main frame, which
// passes it on to the messenger pane.
inline constexpr MessageCode WM_SHOW_MESSENGER = WM_APP + 0x44;
// lParam of WM_SHOW_MESSENGER from the last-message key (wParam 0): the conversation of the last
// message that arrived, the keyboard in the answer and the message read out.
inline constexpr int64_t kShowLastArrived = 1;

// wParam 0 listen in, 1 whisper, 2 barge in; the payload borrows the WatchedPhone; 1 without.
inline constexpr MessageCode WM_MF_BARGE_IN = WM_APP + 0x3F;
// The header borrows the new status text (std::string), the payload the own WatchedPhone.
inline constexpr MessageCode WM_MF_STATUS_TEXT_CHANGED = WM_APP + 0x43;

// What the main frame asks of the voice-mail pane when the call manager's download worker has
// ended (WM_MF_VOICEMAIL_DOWNLOADED).
class VoiceMailDownloads {
public:
    virtual ~VoiceMailDownloads() = default;
    // 1 when a row has the message (played after a success, its failure told to the operator),
    // 0 when none has.
    virtual int OnVoiceMailDownloaded(int64_t messageId, bool succeeded,
                                      const std::string& failure) = 0;
};
