#pragma once

#include <cstdint>
#include <string>

#include "socket/QvsockExport.h"

// One route of the library's own routing table: a route matches address A when
// (A & mMask) == mDestination. Addresses in network order.
struct QVSOCK_EXPORT RouteInfo {
    RouteInfo() = default;
    RouteInfo(unsigned long ifAddress, unsigned long mask, unsigned long destination,
              const std::string& ifName);

    bool Matches(unsigned long address) const {
        return (static_cast<uint32_t>(address) & mMask) == mDestination;
    }

    uint32_t mIfAddress = 0;  // the local interface address the route leaves through
    uint32_t mMask = 0;
    uint32_t mDestination = 0;
    std::string mIfName;  // that interface's InterfaceInfo::mName
};
