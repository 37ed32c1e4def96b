#pragma once

#include "callcontrol/CallOfferEvent.h"

// The two legs a split call became; in each only From (the party on the leg) and OrigCallID
// (the leg's call id) are filled.
struct SplitCallEvent {
    CallOfferEvent first;
    CallOfferEvent second;
};
