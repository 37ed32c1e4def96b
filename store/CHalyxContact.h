#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/PhoneEntry.h"
#include "store/Rect.h"

// One directory contact. The contact store owns every contact; the views write the rectangles
// where they drew its parts and toggle its expanded flag.
class CHalyxContact {
public:
    static constexpr ColorRef kDefaultTextColour = 0x412312;

    // Takes a process-unique id.
    CHalyxContact();
    virtual ~CHalyxContact();
    CHalyxContact(const CHalyxContact&) = delete;
    CHalyxContact& operator=(const CHalyxContact&) = delete;

    uint64_t id;
    std::string firstName;
    std::string middleName;
    std::string lastName;
    std::string displayName;
    Rect displayNameRect;
    ColorRef displayNameColour = kDefaultTextColour;
    std::string email;
    Rect emailRect;
    ColorRef emailColour = kDefaultTextColour;
    Rect pictureRect;
    int32_t pictureLoaded = 0;
    std::vector<PhoneEntry> phoneEntries;  // ordered by label
    int32_t expanded = 0;  // set by a search that matched one of the numbers
};
