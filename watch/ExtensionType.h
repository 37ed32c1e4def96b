#pragma once

#include <cstdint>
#include <optional>

#include "platform/StringId.h"

// The kind of an extension as the exchange lists it.
enum ExtensionType : int32_t {
    kExtAttendant = 0,
    kExtUser = 1,
    kExtPickup = 2,
    kExtCallPark = 3,
    kExtPaging = 4,
    kExtChatRoom = 5,
    kExtConference = 6,
    kExtAcdGroup = 7,
    kExtRecordingBox = 8,
    kExtInstantConference = 9,
};

// "Attendant", "User", ... "Instant Conference"; empty text for a value outside 0 to 9.
const char* GetExtensionTypeName(int type);

// The same kinds in the operator's words (the string tables); none for a value outside 0 to 9.
std::optional<StringId> ExtensionTypeWords(int type);
