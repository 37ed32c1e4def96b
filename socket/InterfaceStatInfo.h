#pragma once

#include <cstdint>
#include <string>

#include "socket/QvsockExport.h"

// Traffic counters of the interface that carries one local address.
struct QVSOCK_EXPORT InterfaceStatInfo {
    std::string mName;  // the address's InterfaceInfo::mName
    uint64_t mPacketsSent = 0;
    uint64_t mPacketsReceived = 0;
    uint64_t mBytesSent = 0;
    uint64_t mBytesReceived = 0;
};
