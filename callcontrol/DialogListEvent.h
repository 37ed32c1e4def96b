#pragma once

#include <vector>

#include "protocol/DialogInfo.h"

// The dialogs of one dialog notification, in the order the exchange sent them.
struct DialogListEvent {
    std::vector<DialogInfo> dialogs;
};
