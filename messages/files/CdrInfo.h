#pragma once

#include <cstdint>
#include <string>

// One call detail record as "cdrarrived" delivers it; each field is filled by the record member
// of the same name ("Start Time" for StartTime).
struct CdrInfo {
    uint64_t StartTime = 0;
    int32_t Duration = 0;
    std::string To;
    int32_t ToType = 0;
    std::string From;
    int32_t FromType = 0;
    std::string CallGUID;
    std::string Details;  // "call forwarded", "call transferred" ...
    std::string CloseReason;
    std::string AuthenticatedBy;
    int32_t AuthType = 0;
    std::string Forwarder;
    std::string Transferer;
    int32_t RedirectCount = 0;
    bool CIRCaller = false;

    bool operator==(const CdrInfo&) const = default;
};
