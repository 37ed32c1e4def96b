#pragma once

#include <vector>

#include "callcontrol/PresenceItem.h"

// The presence of a watched extension: the switches the exchange reported (do not disturb, call
// waiting, forwarding, in that order), then always the status text.
struct PresenceEvent {
    std::vector<PresenceItem> items;
};
