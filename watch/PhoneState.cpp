/*
 * Gives each PhoneState its fixed English name, indexed by the enum value.
 */
#include "watch/PhoneState.h"

const char* GetPhoneStateName(int state) {
    static constexpr const char* kNames[] = {"Idle", "Ring", "Busy", "OffHook", "InCall"};
    return state >= 0 && state < 5 ? kNames[state] : "";
}
