#pragma once

#include <cstdint>
#include <string>

#include "store/Rect.h"

// A colour as 0x00BBGGRR.
using ColorRef = uint32_t;

// One labelled number of a contact.
struct PhoneEntry {
    static constexpr ColorRef kDefaultColour = 0x6A5246;

    std::string number;  // as the source gave it; may be empty
    Rect rect;           // where a view drew the number
    ColorRef colour = kDefaultColour;
    std::string label;      // "Home:", "Number:", "Extension:", ...
    int32_t viewState = 0;  // the contacts tree's mark of the entry to dial by default

    bool operator==(const PhoneEntry&) const = default;
};
