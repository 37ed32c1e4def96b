#pragma once

#include <cstdint>
#include <string>

// A call offered or originated at the exchange, with its parties as address texts. Each message
// fills only the fields it names; the others stay empty or 0.
struct CallOfferEvent {
    std::string From;
    std::string To;
    std::string Pattern;
    std::string DialedNumber;
    uint64_t OrigCallID = 0;
    std::string CallGUID;
};
