#pragma once

#include <cstdint>
#include <string>

#include "protocol/PartyInfo.h"

// One new voice-mail message as "mailarrived" reports it.
struct MailInfo {
    PartyInfo sender;
    std::string time;  // as the exchange wrote it
    int32_t duration = -1;
    int32_t mailId = -1;

    void Reset() { *this = MailInfo(); }
};
