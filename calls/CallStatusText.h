#pragma once

#include <cstdint>
#include <string>

// The words of a call's progress that the phone pane shows and a screen reader speaks. The call
// manager names a state by its string id and the tables give the words in the operator's
// language, so no state reaches the operator in a language she did not choose.
enum class CallStatus : uint32_t {
    Calling = 4820,
    RequestingService = 4821,
    CallingLocalPhone = 4822,
    WaitingLocalPickup = 4823,
    ConfirmedLocally = 4824,
    Ended = 4825,
    Failed = 4826,
    TransferSucceeded = 4827,
    Established = 4828,
    Ringing = 4829,
    RemoteConfirmed = 4830,
    Held = 4831,
    Parked = 4832,
    Done = 4833,
    ListenIn = 4834,
    Whisper = 4835,
    BargeIn = 4836,
    Requesting = 4837,
    ListenInCall = 4838,
    WhisperCall = 4839,
    BargeInCall = 4840,
    TakingOnHold = 4841,
    TakingOffHold = 4842,
    WaitingForHold = 4843,
};

// The words of `status` in the operator's language.
std::string CallStatusText(CallStatus status);
