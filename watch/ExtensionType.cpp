#include "watch/ExtensionType.h"

const char* GetExtensionTypeName(int type) {
    static constexpr const char* kNames[] = {
        "Attendant", "User",       "Pickup",    "CallPark",      "Paging",
        "Chat Room", "Conference", "ACD Group", "Recording Box", "Instant Conference",
    };
    return type >= 0 && type < 10 ? kNames[type] : "";
}
