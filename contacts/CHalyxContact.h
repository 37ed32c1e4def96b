#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Picture.h"

#include "contacts/PhoneEntry.h"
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

    // Decodes the contact's picture (the Outlook import passes JPEG; the data's own signature
    // decides, among the formats the picture layer accepts) and makes its thumbnail. Each side
    // is limited on its own: a landscape picture to 90 x 75 with a 32 x 26 thumbnail, a portrait
    // one to 75 x 90 with 26 x 32, a square one to 90 x 90 with 32 x 32. False, with no picture
    // and no thumbnail, when the data cannot be decoded.
    bool SetPicture(const void* data, size_t size, Picture::Format type);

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
    std::unique_ptr<Picture> picture;
    std::unique_ptr<Picture> thumbnail;
    int32_t pictureLoaded = 0;
    std::vector<PhoneEntry> phoneEntries;  // ordered by label
    int32_t expanded = 0;                  // set by a search that matched one of the numbers
};
