#pragma once

#include "platform/Message.h"

// The call-control messages: WM_APP plus a fixed offset. Unless a code says otherwise, the
// message carries a CallEventHeader as its header and the payload record named beside it, both
// owned by the receiver; a receiver without a use for a code still frees them by leaving them in
// the message.
inline constexpr MessageCode WM_CC_CALL_ARRIVED = WM_APP + 0x0A;        // CallOfferEvent
inline constexpr MessageCode WM_CC_CALL_STATE_CHANGED = WM_APP + 0x0B;  // lParam: the leg state
inline constexpr MessageCode WM_CC_MESSAGE_PLAYED = WM_APP + 0x0C;      // no payload
inline constexpr MessageCode WM_CC_DTMF_DETECTED = WM_APP + 0x0D;       // lParam: the digit
inline constexpr MessageCode WM_CC_REQUEST_FAILED = WM_APP + 0x0E;      // CodeTextEvent
// wParam: the DisconnectCause; no header, no payload.
inline constexpr MessageCode WM_CC_DISCONNECTED = WM_APP + 0x0F;
// Posted by a sign-in worker after CCallControl::Login returned true; no header, no payload.
inline constexpr MessageCode WM_CC_CONNECTED = WM_APP + 0x10;
inline constexpr MessageCode WM_CC_MAIL_ARRIVED = WM_APP + 0x11;        // MailInfo
inline constexpr MessageCode WM_CC_SUBSCRIBED = WM_APP + 0x12;          // IntPairEvent
inline constexpr MessageCode WM_CC_DTMF_INJECTED = WM_APP + 0x13;       // no payload
inline constexpr MessageCode WM_CC_CDR_ARRIVED = WM_APP + 0x15;         // CdrEvent
inline constexpr MessageCode WM_CC_DIALOG_ARRIVED = WM_APP + 0x16;      // DialogListEvent
inline constexpr MessageCode WM_CC_CALL_ORIGINATED = WM_APP + 0x18;     // CallOfferEvent
inline constexpr MessageCode WM_CC_EXT_LIST = WM_APP + 0x19;            // ExtListEvent
inline constexpr MessageCode WM_CC_CALL_ERROR = WM_APP + 0x1A;          // lParam: the error code
inline constexpr MessageCode WM_CC_CALL_ORIGINATED_EX = WM_APP + 0x1B;  // CallOfferEvent
// Sent, never posted: the header borrows the notification's text (std::string), the payload the
// list of calls (ActiveCallInfoList); both stay the sender's and live only during the call.
inline constexpr MessageCode WM_CC_CALLS_LIST = WM_APP + 0x1C;
inline constexpr MessageCode WM_CC_CALL_SPLIT = WM_APP + 0x1D;   // SplitCallEvent
inline constexpr MessageCode WM_CC_PRESENCE = WM_APP + 0x1E;     // PresenceEvent
inline constexpr MessageCode WM_CC_IM_ARRIVED = WM_APP + 0x21;   // ImEvent
inline constexpr MessageCode WM_CC_IM_RESPONSE = WM_APP + 0x22;  // IntPairEvent
// The exchange answered the request of an instant message the operator sent: it took it. The
// header's id is the message's; no payload.
inline constexpr MessageCode WM_CC_IM_TAKEN = WM_APP + 0x20;
// Posted by the call manager to itself behind the instant messages waiting in its queue; no
// header, no payload.
inline constexpr MessageCode WM_CC_IM_BURST_END = WM_APP + 0x23;
// The same behind the call records waiting in its queue; no header, no payload.
inline constexpr MessageCode WM_CC_CDR_BURST_END = WM_APP + 0x25;
// Posted by the call manager's workers.
inline constexpr MessageCode WM_CC_FILE_LIST = WM_APP + 0x24;
inline constexpr MessageCode WM_CC_MWI_LIST = WM_APP + 0x36;  // MwiListEvent
inline constexpr MessageCode WM_CC_VM_LIST = WM_APP + 0x37;   // VoiceMailListEvent
inline constexpr MessageCode WM_CC_SD_FILE_READY = WM_APP + 0x3A;
inline constexpr MessageCode WM_CC_CALL_PARKED = WM_APP + 0x3C;  // CodeTextEvent
inline constexpr MessageCode WM_CC_CALL_HELD = WM_APP + 0x3D;    // IntPairEvent
inline constexpr MessageCode WM_CC_PRESENCE_FILE_READY = WM_APP + 0x3E;
// No header: CustomStatusEvent alone.
inline constexpr MessageCode WM_CC_CUSTOM_STATUS = WM_APP + 0x42;
