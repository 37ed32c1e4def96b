#pragma once

// Library-internal: the kernel's link, address and route tables read over a NETLINK_ROUTE
// socket, and a socket that hears about IPv4 route changes. Not installed, not exported.

#include <cstdint>
#include <string>
#include <vector>

namespace qvsock {

struct LinkRecord {
    int index = 0;
    std::string name;
    unsigned flags = 0;
    std::vector<unsigned char> hardware;
    uint64_t packetsReceived = 0;
    uint64_t packetsSent = 0;
    uint64_t bytesReceived = 0;
    uint64_t bytesSent = 0;
};

// One IPv4 address; addresses in network order.
struct AddressRecord {
    int index = 0;
    uint32_t address = 0;
    unsigned prefixLength = 0;
    std::string label;
};

// One IPv4 route of the kernel; addresses in network order, 0 when absent.
struct RouteRecord {
    unsigned table = 0;
    unsigned char type = 0;
    uint32_t destination = 0;
    unsigned prefixLength = 0;
    uint32_t gateway = 0;
    int outIndex = 0;
    uint32_t preferredSource = 0;
};

uint32_t PrefixToMask(unsigned prefixLength);  // network order

// One request socket. Failures leave the thread's socket error set (see SocketErrors.h).
class NetlinkRoute {
public:
    NetlinkRoute();
    ~NetlinkRoute();
    NetlinkRoute(const NetlinkRoute&) = delete;
    NetlinkRoute& operator=(const NetlinkRoute&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    bool ReadLinks(std::vector<LinkRecord>& links);
    bool ReadAddresses(std::vector<AddressRecord>& addresses);
    bool ReadRoutes(std::vector<RouteRecord>& routes);
    // The route the kernel would use towards destination (network order).
    bool GetRoute(uint32_t destination, RouteRecord& route);

private:
    template <typename Each>
    bool Exchange(void* request, uint32_t length, bool dump, Each&& each);

    int fd_ = -1;
    uint32_t sequence_ = 0;
};

// The three tables read together, for the interface and route operations.
struct KernelTables {
    std::vector<LinkRecord> links;
    std::vector<AddressRecord> addresses;
    std::vector<RouteRecord> routes;

    // Links, IPv4 addresses and IPv4 routes (the gateways of the interface list come from
    // the routes).
    bool Read();
    const LinkRecord* Link(int index) const;
    // The first IPv4 address of a link, 0 when it has none.
    uint32_t FirstAddress(int index) const;
    // The gateway of the link's first gateway route (lowest destination first, so a default
    // route wins), 0 when none.
    uint32_t GatewayOf(int index) const;
};

// A socket that joins the kernel's IPv4 route group; readable when the table has changed.
class NetlinkRouteWatch {
public:
    NetlinkRouteWatch();
    ~NetlinkRouteWatch();
    NetlinkRouteWatch(const NetlinkRouteWatch&) = delete;
    NetlinkRouteWatch& operator=(const NetlinkRouteWatch&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Reads what is waiting; true when it held a route change from the kernel.
    bool TakeChange();

private:
    int fd_ = -1;
};

}  // namespace qvsock
