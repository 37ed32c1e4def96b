#pragma once

#include <cstdint>
#include <string>

// An instant message that arrived; Contact and To are the parties as display texts, MessageId the
// exchange's number of the message.
struct ImEvent {
    std::string From;
    std::string Contact;
    std::string To;
    std::string MsgType;
    std::string MsgSubType;
    std::string MsgBody;
    uint64_t MessageId = 0;
};
