#pragma once

#include <cstdint>
#include <string>

// One presence fact of a watched extension.
struct PresenceItem {
    enum Kind : int32_t {
        KindCallWaiting = 1,
        KindDoNotDisturb = 2,
        KindForwarding = 4,
        KindStatus = 5,
    };

    int32_t kind = 0;
    int32_t flag = 0;  // 0 or 1, for the switch kinds
    std::string text;  // the status text, for KindStatus
};
