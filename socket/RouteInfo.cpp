/*
 * Builds the library's own IPv4 routing table from the kernel's tables and answers which local
 * address and interface lead towards a target. GetRoutingTable filters and orders the kernel's
 * routes and turns each one into RouteInfo entries named after the host's interface list.
 * GetLocalRoute rebuilds that table on every call and takes its first matching entry.
 * GetLocalRouteEx searches a table the caller already holds. The order of the table is what makes
 * the first match the most specific route.
 */
#include "socket/RouteInfo.h"

#include <arpa/inet.h>
#include <linux/rtnetlink.h>

#include <algorithm>

#include "socket/BsdSocket.h"
#include "socket/Netlink.h"
#include "socket/SocketErrors.h"

using qvsock::KernelTables;
using qvsock::RouteRecord;

RouteInfo::RouteInfo(unsigned long ifAddress, unsigned long mask, unsigned long destination,
                     const std::string& ifName)
    : mIfAddress(static_cast<uint32_t>(ifAddress)),
      mMask(static_cast<uint32_t>(mask)),
      mDestination(static_cast<uint32_t>(destination)),
      mIfName(ifName) {}

namespace {

// Returns the first interface entry that holds the address, or null; later entries with the same
// address are never returned.
const InterfaceInfo* FindInterface(const std::vector<InterfaceInfo>& interfaces, uint32_t address) {
    for (const auto& entry : interfaces) {
        if (entry.mAddress.IPAddrNetOrder() == address) {
            return &entry;
        }
    }
    return nullptr;
}

// Entries count as duplicates on address, mask and destination alone; the interface name is not
// compared.
bool IsListed(const std::vector<RouteInfo>& routes, const RouteInfo& route) {
    return std::any_of(routes.begin(), routes.end(), [&](const RouteInfo& known) {
        return known.mIfAddress == route.mIfAddress && known.mMask == route.mMask &&
               known.mDestination == route.mDestination;
    });
}

}  // namespace

uint64_t BsdSocket::GetRoutingTable(std::vector<RouteInfo>* routes,
                                    std::vector<InterfaceInfo>* interfaces) {
    qvsock::SetThreadSocketError(0);
    std::vector<RouteInfo> scratch;
    // Without a caller's vector the table is built in scratch, so only its count is returned.
    std::vector<RouteInfo>& out = routes != nullptr ? *routes : scratch;
    out.clear();
    if (interfaces != nullptr) {
        interfaces->clear();
    }
    std::vector<InterfaceInfo> own;
    if (GetLocalHostEx(&own, nullptr) == 0) {
        Error("GetRoutingTable", true);
        return 0;
    }
    KernelTables tables;
    if (!tables.Read()) {
        Error("GetRoutingTable", true);
        return 0;
    }

    // The main table and the kernel's table of local addresses (where the loopback net and the
    // host's own addresses live); broadcast, blackhole and similar routes lead nowhere.
    std::vector<RouteRecord> usable;
    for (const auto& route : tables.routes) {
        if ((route.table == RT_TABLE_MAIN || route.table == RT_TABLE_LOCAL) &&
            (route.type == RTN_UNICAST || route.type == RTN_LOCAL)) {
            usable.push_back(route);
        }
    }
    // Sorted by destination, then mask length, and walked from the end: of all routes that
    // match an address the longest prefix comes first, and the default route comes last.
    std::stable_sort(usable.begin(), usable.end(), [](const RouteRecord& a, const RouteRecord& b) {
        if (a.destination != b.destination) {
            return ntohl(a.destination) < ntohl(b.destination);
        }
        return a.prefixLength < b.prefixLength;
    });

    for (auto route = usable.rbegin(); route != usable.rend(); ++route) {
        const uint32_t mask = qvsock::PrefixToMask(route->prefixLength);
        uint32_t source = route->preferredSource;
        // A local /32 route is one of the host's own addresses, so when the kernel named no
        // source, that address is its own source.
        if (source == 0 && route->type == RTN_LOCAL && route->prefixLength == 32) {
            source = route->destination;
        }
        if (source == 0) {
            source = tables.FirstAddress(route->outIndex);
        }
        // A route that has no source at all cannot be given a local address, so it is left out.
        if (source == 0) {
            continue;
        }
        if (route->gateway == 0) {
            // A route onto an attached net: every interface entry of its local address.
            for (const auto& entry : own) {
                if (entry.mAddress.IPAddrNetOrder() == source) {
                    out.emplace_back(source, mask, route->destination, entry.mName);
                }
            }
            continue;
        }
        // A route through a gateway leaves through its own interface, whichever gateway that
        // interface otherwise uses.
        const InterfaceInfo* entry = FindInterface(own, source);
        if (entry == nullptr) {
            continue;
        }
        RouteInfo candidate(source, mask, route->destination, entry->mName);
        // Routes with the same destination and mask, for example from both tables, would repeat an
        // entry; only the first one walked is kept.
        if (!IsListed(out, candidate)) {
            out.push_back(std::move(candidate));
        }
    }
    if (interfaces != nullptr) {
        *interfaces = std::move(own);
    }
    // The count doubles as the failure value: it is 0 when reading failed and also when no route
    // had a usable source.
    return out.size();
}

bool BsdSocket::GetLocalRoute(const SockAddr& target, InterfaceInfo* out) {
    std::vector<RouteInfo> routes;
    std::vector<InterfaceInfo> interfaces;
    // An empty table is treated the same as a failed read.
    if (GetRoutingTable(&routes, &interfaces) == 0) {
        Error("GetLocalRoute", true);
        return false;
    }
    const auto route = std::find_if(routes.begin(), routes.end(), [&](const RouteInfo& known) {
        return known.Matches(target.IPAddrNetOrder());
    });
    if (route == routes.end()) {
        return false;
    }
    if (out != nullptr) {
        out->mAddress = static_cast<unsigned int>(route->mIfAddress);
        out->mMask = route->mMask;
        out->mName = route->mIfName;
        // Gateway and hardware address come from the interface entry of the route's address. When
        // there is no such entry, they keep what out already held.
        if (const InterfaceInfo* entry = FindInterface(interfaces, route->mIfAddress)) {
            out->mGateway = entry->mGateway;
            out->mPhysAddr = entry->mPhysAddr;
        }
    }
    return true;
}

bool BsdSocket::GetLocalRouteEx(const SockAddr& target, const std::vector<RouteInfo>& routes,
                                unsigned long* ifAddress, std::string* ifName) {
    // The first match wins, so the answer is the most specific route only when routes keeps the
    // order GetRoutingTable gives.
    for (const auto& route : routes) {
        if (route.Matches(target.IPAddrNetOrder())) {
            if (ifAddress != nullptr) {
                *ifAddress = route.mIfAddress;
            }
            if (ifName != nullptr) {
                *ifName = route.mIfName;
            }
            return true;
        }
    }
    if (ifAddress != nullptr) {
        *ifAddress = 0;
    }
    if (ifName != nullptr) {
        ifName->clear();
    }
    return false;
}
