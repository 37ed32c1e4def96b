#pragma once

#include <vector>

#include "profile/PresenceStatus.h"

// The exchange's presence statuses, in the order of its presence-status file.
struct PresenceStatusList {
    std::vector<PresenceStatus> statuses;
};
