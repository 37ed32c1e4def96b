#pragma once

#include <cstdint>

// What a watched extension's card shows of its calls.
enum PhoneState : int32_t {
    kPhoneIdle = 0,
    kPhoneRing = 1,
    kPhoneBusy = 2,
    kPhoneOffHook = 3,
    kPhoneInCall = 4,
};

// "Idle", "Ring", "Busy", "OffHook", "InCall"; empty text for any other value.
const char* GetPhoneStateName(int state);
