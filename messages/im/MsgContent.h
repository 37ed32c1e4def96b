#pragma once

#include <string>

// The content of one instant message: type and subtype name the content type as a pair (plain
// text is "text" and "plain"), body is the message text.
struct MsgContent {
    std::string type;     // "MsgType"
    std::string subType;  // "MsgSubType"
    std::string body;     // "MsgBody"

    bool operator==(const MsgContent&) const = default;
};
