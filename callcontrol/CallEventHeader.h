#pragma once

#include <cstdint>

// The header of a call-control message: who sent it and which call, subscription, request or
// instant message it is about.
struct CallEventHeader {
    uint8_t tag = 0;  // the low byte of the sending call control's tag
    // The id of the notification behind the event: the call id for call events, the
    // subscription id for subscription events, the request id for request failures and the
    // message id for instant messages.
    uint64_t id = 0;
    // The number of the link the notification came on (ExtCCManager::LinkNumber): an answer that
    // quotes the id is only meaningful on that link.
    uint32_t link = 0;
};
