#pragma once

#include <vector>

#include "messages/subscription/DialogInfo.h"

// The dialogs of one dialog notification, in the order the exchange sent them.
struct DialogListEvent {
    std::vector<DialogInfo> dialogs;
};
