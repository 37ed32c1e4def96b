#pragma once

#include <vector>

#include "messages/subscription/MwiInfo.h"

// The message-waiting counts of one notification, in order.
struct MwiListEvent {
    std::vector<MwiInfo> entries;
};
