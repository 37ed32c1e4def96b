/*
 * Maps an ExtensionType value to its fixed English name and to its string-table identifier, both
 * tables indexed by the enum value.
 */
#include "watch/ExtensionType.h"

#include <iterator>

const char* GetExtensionTypeName(int type) {
    static constexpr const char* kNames[] = {
        "Attendant", "User",       "Pickup",    "CallPark",      "Paging",
        "Chat Room", "Conference", "ACD Group", "Recording Box", "Instant Conference",
    };
    // The names follow the enum order, so 7 gives "ACD Group"; negative and larger values are
    // rejected before indexing.
    return type >= 0 && type < 10 ? kNames[type] : "";
}

std::optional<StringId> ExtensionTypeWords(int type) {
    static constexpr StringId kWords[] = {
        StringId::kAttendantType,         StringId::kUserType,     StringId::kPickupType,
        StringId::kCallParkType,          StringId::kPagingType,   StringId::kChatRoomType,
        StringId::kConferenceType,        StringId::kAcdGroupType, StringId::kRecordingBoxType,
        StringId::kInstantConferenceType,
    };
    if (type < 0 || type >= static_cast<int>(std::size(kWords))) {
        return std::nullopt;
    }
    return kWords[type];
}
