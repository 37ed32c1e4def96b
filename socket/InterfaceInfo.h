#pragma once

#include <cstdint>
#include <string>

#include "socket/QvsockExport.h"
#include "socket/SockAddr.h"

// One IPv4 address of a local interface, as BsdSocket::GetLocalHostEx lists it.
class QVSOCK_EXPORT InterfaceInfo {
public:
    InterfaceInfo();

    // Writes the six bytes of mPhysAddr ("00-1A-2B-3C-4D-5E", either case) to bytes; false when
    // bytes is null or the text is not of that form.
    bool StringToPhysAddr(char* bytes) const;

    SockAddr mAddress;      // family AF_INET, port 0
    uint32_t mMask = 0;     // network order
    uint32_t mGateway = 0;  // network order; the gateway of its first gateway route (default first)
    std::string mPhysAddr;  // "%02X" bytes joined by "-"; empty when the link has none
    std::string mName;      // the address's label (the interface name unless given another)
    std::string mDescription;  // a second name, when two sources named the address differently
    bool mEnabled = false;     // administratively up
    bool mConnected = false;   // up and operational
};
