#pragma once

#include <string>

// An instant message that arrived; Contact and To are the parties as display texts.
struct ImEvent {
    std::string From;
    std::string Contact;
    std::string To;
    std::string MsgType;
    std::string MsgSubType;
    std::string MsgBody;
};
