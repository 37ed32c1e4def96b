#pragma once

#include <cstdint>
#include <string>

#include "platform/StringId.h"

// The words of a call's progress that the phone pane shows and a screen reader speaks. The call
// manager names a state by its string id and the tables give the words in the operator's
// language, so no state reaches the operator in a language she did not choose.
enum class CallStatus : uint32_t {
    Calling = static_cast<uint32_t>(StringId::kCallingStatus),
    RequestingService = static_cast<uint32_t>(StringId::kRequestingServiceStatus),
    CallingLocalPhone = static_cast<uint32_t>(StringId::kCallingLocalPhoneStatus),
    WaitingLocalPickup = static_cast<uint32_t>(StringId::kWaitingLocalPickupStatus),
    ConfirmedLocally = static_cast<uint32_t>(StringId::kConfirmedLocallyStatus),
    Ended = static_cast<uint32_t>(StringId::kCallEndedStatus),
    Failed = static_cast<uint32_t>(StringId::kCallFailedStatus),
    TransferSucceeded = static_cast<uint32_t>(StringId::kTransferSucceededStatus),
    Established = static_cast<uint32_t>(StringId::kCallEstablishedStatus),
    Ringing = static_cast<uint32_t>(StringId::kRingingStatus),
    RemoteConfirmed = static_cast<uint32_t>(StringId::kRemoteConfirmedStatus),
    Held = static_cast<uint32_t>(StringId::kCallHeldStatus),
    Parked = static_cast<uint32_t>(StringId::kCallParkedStatus),
    Done = static_cast<uint32_t>(StringId::kDoneStatus),
    ListenIn = static_cast<uint32_t>(StringId::kListenInStatus),
    Whisper = static_cast<uint32_t>(StringId::kWhisperStatus),
    BargeIn = static_cast<uint32_t>(StringId::kBargeInStatus),
    Requesting = static_cast<uint32_t>(StringId::kRequestingStatus),
    ListenInCall = static_cast<uint32_t>(StringId::kBargeIntrusionStatus),
    WhisperCall = static_cast<uint32_t>(StringId::kStealthIntrusionStatus),
    BargeInCall = static_cast<uint32_t>(StringId::kTeacherIntrusionStatus),
    TakingOnHold = static_cast<uint32_t>(StringId::kTakeOnHoldStatus),
    TakingOffHold = static_cast<uint32_t>(StringId::kTakeOffHoldStatus),
    WaitingForHold = static_cast<uint32_t>(StringId::kWaitingForHoldStatus),
};

// The words of `status` in the operator's language.
std::string CallStatusText(CallStatus status);
