#pragma once

#include <string>

// One presence status the exchange defines.
struct PresenceStatus {
    std::string status;   // as the exchange names it
    std::string aliases;  // as the file gives them
    int id = 0;

    bool operator==(const PresenceStatus&) const = default;
};
