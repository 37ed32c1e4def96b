#pragma once

#include <string>

#include "router/NumberMode.h"
#include "watch/WatchCallInfo.h"

struct WatchedPhone;

// What a double-click or a drop on a card asks of the main frame.
enum class CardRequestKind {
    kNone,
    kMakeCall,       // mode: kCall, kDialAsIs or kOperatorCall (a double-click)
    kInterceptCall,  // call: the ringing or active call to take over
    kParkOrPickup,
    kBargeInMenu,  // offer listening in, whispering or barging in on the dragged card's call
};

struct CardRequest {
    CardRequestKind kind = CardRequestKind::kNone;
    NumberMode mode = NumberMode::kServiceKey;
    WatchCallInfo call;
};

// The request for a gesture on a watched phone, by its line state and extension type:
// a double-click (callMode 9) or the own card dropped on it (callMode 1). An intercept needs
// a ringing or active call whose remote party is not the own phone, or nothing is asked.
CardRequest CardGestureRequest(const WatchedPhone& phone, const std::string& ownNumber,
                               NumberMode callMode);

// The request when a watched card is dropped on the own card: only a user's card acts;
// ringing, its call is intercepted; talking with someone other than the operator, the
// barge-in menu opens.
CardRequest DropOnOwnCardRequest(const WatchedPhone& dragged, const WatchedPhone& own,
                                 const std::string& ownNumber);
