/*
 * Reads and watches Linux routing state over NETLINK_ROUTE sockets. Exchange sends one request (a
 * dump of links, IPv4 addresses or IPv4 routes, or a lookup of one route) and stamps it with a new
 * sequence number. It then receives datagrams until the reply ends, passing each matching message
 * to ParseLink, ParseAddress or ParseRoute, which fill LinkRecord, AddressRecord and RouteRecord.
 * KernelTables::Read fills its three tables in turn over one socket, and its lookups join them by
 * interface index. NetlinkRouteWatch subscribes to IPv4 route notifications, and TakeChange drains
 * them without blocking.
 */
#include "socket/Netlink.h"

#include <arpa/inet.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "socket/SocketErrors.h"

namespace qvsock {

namespace {

// A datagram larger than this is reported as kErrMessageSize by ReceiveFromKernel, not split.
constexpr size_t kReceiveSize = 64 * 1024;

int OpenRouteSocket(uint32_t groups) {
    // The caller owns the returned descriptor; -1 comes back with the thread error set from errno.
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        RecordErrno();
        return -1;
    }
    // The kernel answers at once; the limit only keeps a broken answer from stalling a caller.
    timeval limit{5, 0};
    // With this limit, a receive that waits 5 seconds fails, so Exchange returns false rather than
    // blocking forever.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    // groups is 0 for request sockets and a multicast group mask for watchers; nl_pid stays 0 so
    // the kernel assigns the port id.
    local.nl_groups = groups;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        RecordErrno();
        close(fd);
        return -1;
    }
    return fd;
}

// Receives one datagram from the kernel (other senders are ignored). Returns its length, or -1.
ssize_t ReceiveFromKernel(int fd, std::vector<char>& buffer) {
    for (;;) {
        sockaddr_nl from{};
        iovec part{buffer.data(), buffer.size()};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        const ssize_t length = recvmsg(fd, &message, 0);
        if (length < 0) {
            if (errno == EINTR) {
                continue;
            }
            RecordErrno();
            return -1;
        }
        // The kernel sets MSG_TRUNC when the datagram did not fit the buffer; its parts are lost,
        // so the whole read fails.
        if ((message.msg_flags & MSG_TRUNC) != 0) {
            SetThreadSocketError(kErrMessageSize);
            return -1;
        }
        // A sender port id other than 0 means the message came from another process, not the
        // kernel.
        if (from.nl_pid != 0) {
            continue;
        }
        return length;
    }
}

template <typename Visit>
void ForEachAttribute(const rtattr* attribute, int length, Visit&& visit) {
    // RTA_OK stops at a truncated or malformed attribute, and RTA_NEXT moves on by the aligned
    // length while reducing length, so no attribute is read past the payload.
    for (; RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        visit(*attribute);
    }
}

uint32_t AttributeU32(const rtattr& attribute) {
    uint32_t value = 0;
    // A payload shorter than four bytes yields 0. The bytes are copied unchanged, so IPv4
    // addresses stay in network order.
    if (RTA_PAYLOAD(&attribute) >= sizeof value) {
        std::memcpy(&value, RTA_DATA(&attribute), sizeof value);
    }
    return value;
}

std::string AttributeText(const rtattr& attribute) {
    const char* text = static_cast<const char*>(RTA_DATA(&attribute));
    // strnlen bounds the text by the payload, so a name without a NUL stops at the attribute's
    // end.
    return std::string(text, strnlen(text, RTA_PAYLOAD(&attribute)));
}

bool ParseLink(const nlmsghdr& header, LinkRecord& link) {
    if (header.nlmsg_type != RTM_NEWLINK || header.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) {
        return false;
    }
    const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(&header));
    link.index = info->ifi_index;
    link.flags = info->ifi_flags;
    // When both counter sets appear, the 64-bit one is kept in either order: it overwrites earlier
    // 32-bit values, and later 32-bit values are skipped once have64 is set.
    bool have64 = false;
    ForEachAttribute(
        IFLA_RTA(info), static_cast<int>(IFLA_PAYLOAD(&header)), [&](const rtattr& attribute) {
            switch (attribute.rta_type) {
                case IFLA_IFNAME:
                    link.name = AttributeText(attribute);
                    break;
                case IFLA_ADDRESS: {
                    const auto* bytes = static_cast<const unsigned char*>(RTA_DATA(&attribute));
                    link.hardware.assign(bytes, bytes + RTA_PAYLOAD(&attribute));
                    break;
                }
                case IFLA_STATS64:
                    if (RTA_PAYLOAD(&attribute) >= sizeof(rtnl_link_stats64)) {
                        rtnl_link_stats64 stats;
                        std::memcpy(&stats, RTA_DATA(&attribute), sizeof stats);
                        link.packetsReceived = stats.rx_packets;
                        link.packetsSent = stats.tx_packets;
                        link.bytesReceived = stats.rx_bytes;
                        link.bytesSent = stats.tx_bytes;
                        have64 = true;
                    }
                    break;
                case IFLA_STATS:
                    if (!have64 && RTA_PAYLOAD(&attribute) >= sizeof(rtnl_link_stats)) {
                        rtnl_link_stats stats;
                        std::memcpy(&stats, RTA_DATA(&attribute), sizeof stats);
                        link.packetsReceived = stats.rx_packets;
                        link.packetsSent = stats.tx_packets;
                        link.bytesReceived = stats.rx_bytes;
                        link.bytesSent = stats.tx_bytes;
                    }
                    break;
                default:
                    break;
            }
        });
    return true;
}

bool ParseAddress(const nlmsghdr& header, AddressRecord& address) {
    if (header.nlmsg_type != RTM_NEWADDR || header.nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg))) {
        return false;
    }
    const auto* info = static_cast<const ifaddrmsg*>(NLMSG_DATA(&header));
    // Only IPv4 records are kept, even though the request already asked for AF_INET.
    if (info->ifa_family != AF_INET) {
        return false;
    }
    address.index = static_cast<int>(info->ifa_index);
    address.prefixLength = info->ifa_prefixlen;
    bool haveLocal = false;
    ForEachAttribute(IFA_RTA(info), static_cast<int>(IFA_PAYLOAD(&header)),
                     [&](const rtattr& attribute) {
                         switch (attribute.rta_type) {
                             case IFA_LOCAL:
                                 address.address = AttributeU32(attribute);
                                 haveLocal = true;
                                 break;
                             case IFA_ADDRESS:
                                 // On point-to-point links this is the peer; IFA_LOCAL wins.
                                 if (!haveLocal) {
                                     address.address = AttributeU32(attribute);
                                 }
                                 break;
                             case IFA_LABEL:
                                 address.label = AttributeText(attribute);
                                 break;
                             default:
                                 break;
                         }
                     });
    return true;
}

bool ParseRoute(const nlmsghdr& header, RouteRecord& route) {
    if (header.nlmsg_type != RTM_NEWROUTE || header.nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) {
        return false;
    }
    const auto* info = static_cast<const rtmsg*>(NLMSG_DATA(&header));
    if (info->rtm_family != AF_INET) {
        return false;
    }
    // rtm_table holds only 8 bits; a later RTA_TABLE attribute replaces it with the full 32-bit
    // table id.
    route.table = info->rtm_table;
    route.type = info->rtm_type;
    route.prefixLength = info->rtm_dst_len;
    ForEachAttribute(
        RTM_RTA(info), static_cast<int>(RTM_PAYLOAD(&header)), [&](const rtattr& attribute) {
            switch (attribute.rta_type) {
                case RTA_TABLE:
                    route.table = AttributeU32(attribute);
                    break;
                case RTA_DST:
                    route.destination = AttributeU32(attribute);
                    break;
                case RTA_GATEWAY:
                    route.gateway = AttributeU32(attribute);
                    break;
                case RTA_OIF:
                    route.outIndex = static_cast<int>(AttributeU32(attribute));
                    break;
                case RTA_PREFSRC:
                    route.preferredSource = AttributeU32(attribute);
                    break;
                case RTA_MULTIPATH: {
                    // Several next hops: the first one speaks for the route.
                    const auto* hop = static_cast<const rtnexthop*>(RTA_DATA(&attribute));
                    const int room = static_cast<int>(RTA_PAYLOAD(&attribute));
                    // Only the first next hop is read, and only when it fits the payload. Its
                    // interface and gateway fill in just what top-level attributes left at 0.
                    if (room >= static_cast<int>(sizeof(rtnexthop)) && RTNH_OK(hop, room)) {
                        if (route.outIndex == 0) {
                            route.outIndex = hop->rtnh_ifindex;
                        }
                        // The hop's own attributes follow its header and run to rtnh_len.
                        const int inner = hop->rtnh_len - static_cast<int>(RTNH_LENGTH(0));
                        ForEachAttribute(RTNH_DATA(hop), inner, [&](const rtattr& nested) {
                            if (nested.rta_type == RTA_GATEWAY && route.gateway == 0) {
                                route.gateway = AttributeU32(nested);
                            }
                        });
                    }
                    break;
                }
                default:
                    break;
            }
        });
    return true;
}

}  // namespace

uint32_t PrefixToMask(unsigned prefixLength) {
    if (prefixLength == 0) {
        return 0;
    }
    // Shifting by 32 is undefined, so 0 and 32 or more are handled here. For 24, (1 << 8) - 1 is
    // 0xFF, its complement is 0xFFFFFF00, and htonl gives the mask in network order.
    if (prefixLength >= 32) {
        return 0xFFFFFFFFu;
    }
    return htonl(~((1u << (32 - prefixLength)) - 1));
}

// On failure fd_ is -1 and every Exchange returns false.
NetlinkRoute::NetlinkRoute() : fd_(OpenRouteSocket(0)) {}

NetlinkRoute::~NetlinkRoute() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

template <typename Each>
bool NetlinkRoute::Exchange(void* request, uint32_t length, bool dump, Each&& each) {
    if (fd_ < 0) {
        return false;
    }
    auto* header = static_cast<nlmsghdr*>(request);
    header->nlmsg_len = length;
    // A dump ends with NLMSG_DONE. A single request asks for an acknowledgement, which ends it
    // with an NLMSG_ERROR carrying error 0.
    header->nlmsg_flags = NLM_F_REQUEST | (dump ? NLM_F_DUMP : NLM_F_ACK);
    // Each request gets a new sequence number, so late replies to an earlier request are skipped
    // below.
    header->nlmsg_seq = ++sequence_;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent;
    do {
        sent = sendto(fd_, request, length, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        RecordErrno();
        return false;
    }
    std::vector<char> buffer(kReceiveSize);
    // A dump may span several datagrams, so receiving goes on until a terminating message or a
    // receive failure.
    for (;;) {
        const ssize_t received = ReceiveFromKernel(fd_, buffer);
        if (received < 0) {
            return false;
        }
        int left = static_cast<int>(received);
        for (auto* reply = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(reply, left);
             reply = NLMSG_NEXT(reply, left)) {
            if (reply->nlmsg_seq != sequence_) {
                continue;
            }
            if (reply->nlmsg_type == NLMSG_DONE) {
                return true;
            }
            if (reply->nlmsg_type == NLMSG_ERROR) {
                const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(reply));
                if (error->error == 0) {
                    return true;  // the acknowledgement that ends a single request
                }
                // The kernel reports a negative errno, which is turned back into a positive one
                // for RecordErrno.
                errno = -error->error;
                RecordErrno();
                return false;
            }
            // Only data messages reach the parser; messages of an unexpected type are filtered out
            // by the parser's own type check.
            each(*reply);
        }
    }
}

bool NetlinkRoute::ReadLinks(std::vector<LinkRecord>& links) {
    struct {
        nlmsghdr header;
        ifinfomsg info;
    } request{};
    request.header.nlmsg_type = RTM_GETLINK;
    // AF_UNSPEC asks for every link regardless of address family.
    request.info.ifi_family = AF_UNSPEC;
    // The vector is cleared first, so after a failure it holds only the records received before
    // it.
    links.clear();
    return Exchange(&request, sizeof request, true, [&](const nlmsghdr& reply) {
        LinkRecord link;
        if (ParseLink(reply, link)) {
            links.push_back(std::move(link));
        }
    });
}

bool NetlinkRoute::ReadAddresses(std::vector<AddressRecord>& addresses) {
    struct {
        nlmsghdr header;
        ifaddrmsg info;
    } request{};
    request.header.nlmsg_type = RTM_GETADDR;
    request.info.ifa_family = AF_INET;
    addresses.clear();
    return Exchange(&request, sizeof request, true, [&](const nlmsghdr& reply) {
        AddressRecord address;
        if (ParseAddress(reply, address)) {
            addresses.push_back(std::move(address));
        }
    });
}

bool NetlinkRoute::ReadRoutes(std::vector<RouteRecord>& routes) {
    struct {
        nlmsghdr header;
        rtmsg info;
    } request{};
    request.header.nlmsg_type = RTM_GETROUTE;
    request.info.rtm_family = AF_INET;
    routes.clear();
    return Exchange(&request, sizeof request, true, [&](const nlmsghdr& reply) {
        RouteRecord route;
        if (ParseRoute(reply, route)) {
            routes.push_back(route);
        }
    });
}

bool NetlinkRoute::GetRoute(uint32_t destination, RouteRecord& route) {
    struct {
        nlmsghdr header;
        rtmsg info;
        rtattr attribute;
        uint32_t destination;
    } request{};
    // Makes sure destination directly follows the attribute header, where RTA_DATA expects the
    // payload of a 36-byte request.
    static_assert(sizeof(rtattr) == RTA_LENGTH(0));
    request.header.nlmsg_type = RTM_GETROUTE;
    request.info.rtm_family = AF_INET;
    // A 32-bit prefix with an RTA_DST attribute asks the kernel which route it would use for that
    // single host. destination is sent unchanged, so it must already be in network order.
    request.info.rtm_dst_len = 32;
    request.attribute.rta_type = RTA_DST;
    request.attribute.rta_len = RTA_LENGTH(sizeof(uint32_t));
    request.destination = destination;
    bool found = false;
    // Only the first route that parses is kept; later reply messages cannot overwrite it.
    const bool answered = Exchange(&request, sizeof request, false, [&](const nlmsghdr& reply) {
        if (!found && ParseRoute(reply, route)) {
            found = true;
        }
    });
    // An answer without a parsable IPv4 route still yields false.
    return answered && found;
}

bool KernelTables::Read() {
    // A new socket is opened for each Read and closed on return. The tables are read in order
    // links, addresses, routes, and reading stops at the first failure, leaving the later tables
    // as they were.
    NetlinkRoute netlink;
    return netlink.ReadLinks(links) && netlink.ReadAddresses(addresses) &&
           netlink.ReadRoutes(routes);
}

// The returned pointer points into links and is valid only until links changes.
const LinkRecord* KernelTables::Link(int index) const {
    for (const auto& link : links) {
        if (link.index == index) {
            return &link;
        }
    }
    return nullptr;
}

uint32_t KernelTables::FirstAddress(int index) const {
    for (const auto& address : addresses) {
        if (address.index == index) {
            return address.address;
        }
    }
    return 0;
}

uint32_t KernelTables::GatewayOf(int index) const {
    const RouteRecord* best = nullptr;
    for (const auto& route : routes) {
        if (route.table != RT_TABLE_MAIN || route.type != RTN_UNICAST || route.gateway == 0 ||
            route.outIndex != index) {
            continue;
        }
        if (best == nullptr || ntohl(route.destination) < ntohl(best->destination) ||
            (route.destination == best->destination && route.prefixLength < best->prefixLength)) {
            best = &route;
        }
    }
    return best != nullptr ? best->gateway : 0;
}

// Binding to RTMGRP_IPV4_ROUTE makes the kernel send this socket a message whenever an IPv4 route
// is added or removed.
NetlinkRouteWatch::NetlinkRouteWatch() : fd_(OpenRouteSocket(RTMGRP_IPV4_ROUTE)) {}

NetlinkRouteWatch::~NetlinkRouteWatch() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

// TakeChange returns true if any route notification, or a notice of dropped notifications, was
// waiting. Repeated bursts between calls are reported as one change.
bool NetlinkRouteWatch::TakeChange() {
    std::vector<char> buffer(kReceiveSize);
    bool changed = false;
    for (;;) {
        sockaddr_nl from{};
        iovec part{buffer.data(), buffer.size()};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        // MSG_DONTWAIT makes the call return at once when the queue is empty. That ends the loop
        // with the result, as does any error other than ENOBUFS or EINTR, including an unopened
        // descriptor.
        const ssize_t received = recvmsg(fd_, &message, MSG_DONTWAIT);
        if (received < 0) {
            // ENOBUFS: the kernel dropped notifications because we were slow; that is a change.
            if (errno == ENOBUFS) {
                changed = true;
                continue;
            }
            if (errno == EINTR) {
                continue;
            }
            return changed;
        }
        if (from.nl_pid != 0) {
            continue;
        }
        int left = static_cast<int>(received);
        for (auto* header = reinterpret_cast<const nlmsghdr*>(buffer.data());
             NLMSG_OK(header, left); header = NLMSG_NEXT(header, left)) {
            // Any added or removed route counts; the message contents are not parsed.
            if (header->nlmsg_type == RTM_NEWROUTE || header->nlmsg_type == RTM_DELROUTE) {
                changed = true;
            }
        }
    }
}

}  // namespace qvsock
