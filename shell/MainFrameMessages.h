#pragma once

#include <cstdint>

#include "platform/Message.h"

// Requests of the panes and lists to the main frame; every pointer they carry is borrowed for
// the send and stays the sender's.

// wParam unused; the payload borrows the number text (std::string); lParam the control id of
// the pane that gets it: 1036 the dialer, 1040 the messenger, any other the last active pane.
inline constexpr MessageCode WM_MF_SET_PHONE_NUMBER = WM_APP + 0x30;
// The payload borrows the VoiceMessage to delete; the result is 1 when the request went out.
inline constexpr MessageCode WM_MF_DELETE_VOICEMAIL = WM_APP + 0x38;
// The payload borrows the VoiceMessage to play, open or download; 1 when it went.
inline constexpr MessageCode WM_MF_PLAY_VOICEMAIL = WM_APP + 0x39;
// Fetches the exchange's speed-dial list again.
inline constexpr MessageCode WM_MF_LOAD_SPEED_DIAL = WM_APP + 0x3B;
// Brings the messenger forward with the conversation of a message: wParam the message's id. The
// incoming-message alert sends it to the main frame, which passes it on to the messenger pane.
inline constexpr MessageCode WM_SHOW_MESSENGER = WM_APP + 0x44;

// What the main frame asks of the voice-mail pane when the call manager's download worker has
// ended (WM_MF_VOICEMAIL_DOWNLOADED).
class VoiceMailDownloads {
public:
    virtual ~VoiceMailDownloads() = default;
    // 1 when a row has the message (played after a success), 0 when none has.
    virtual int OnVoiceMailDownloaded(int64_t messageId, bool succeeded) = 0;
};
