#pragma once

#include <vector>

#include "protocol/ExtListEntry.h"

// The exchange's extension list of one notification, in order.
struct ExtListEvent {
    std::vector<ExtListEntry> entries;
};
