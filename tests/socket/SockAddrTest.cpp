/*
 * Checks SockAddr, which holds one IPv4 endpoint. Each constructor is read back as dotted text,
 * host- and network-order address, and host-order port. Assigning a port or an address alone
 * changes only that part. Comparison looks at family, address and port but not at the padding.
 * Conversions to sockaddr and sockaddr_in pointers reach the stored endpoint. Inet builds the
 * plain sockaddr_in values to compare against, and IsIpPrivate_Rfc1918 is checked at the edges of
 * the three private blocks.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "socket/SockAddr.h"

namespace {

// inet_addr already gives network order, so only the port needs htons.
sockaddr_in Inet(const char* dotted, unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = inet_addr(dotted);
    return address;
}

}  // namespace

TEST(SockAddr, ConstructionAndReadBack) {
    struct Case {
        const char* what;
        SockAddr address;
        const char* dotted;
        unsigned long hostOrder;
        unsigned short port;
    };
    const Case cases[] = {
        {"default", SockAddr(), "0.0.0.0", 0, 0},
        {"dotted and port", SockAddr("10.1.2.3", static_cast<unsigned short>(5060)), "10.1.2.3",
         0x0A010203, 5060},
        {"dotted and port text", SockAddr("192.168.7.9", "4849"), "192.168.7.9", 0xC0A80709, 4849},
        {"empty port text", SockAddr("10.1.2.3", ""), "10.1.2.3", 0x0A010203, 0},
        {"text that is no address", SockAddr("not an address", static_cast<unsigned short>(1)),
         "255.255.255.255", 0xFFFFFFFF, 1},
        {"host-order number", SockAddr(0x7F000001u, 80, false), "127.0.0.1", 0x7F000001, 80},
        {"network-order number", SockAddr(static_cast<unsigned int>(htonl(0x0A000001)), 81, true),
         "10.0.0.1", 0x0A000001, 81},
        {"network-order long", SockAddr(static_cast<unsigned long>(htonl(0xAC100001)), 82, true),
         "172.16.0.1", 0xAC100001, 82},
        {"from sockaddr_in", SockAddr(Inet("1.2.3.4", 443)), "1.2.3.4", 0x01020304, 443},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(c.address.DottedDecimal(), c.dotted);
        EXPECT_EQ(c.address.IPAddrHostOrder(), c.hostOrder);
        EXPECT_EQ(c.address.IPAddrNetOrder(), htonl(static_cast<uint32_t>(c.hostOrder)));
        EXPECT_EQ(c.address.PortHostOrder(), c.port);
    }
}

TEST(SockAddr, AssignmentsCompareAndConvert) {
    SockAddr address;
    EXPECT_TRUE(address.IsEmpty());
    // Assigning an unsigned short sets only the port, and an unsigned int sets only the address;
    // IsEmpty holds only while both are zero.
    address = static_cast<unsigned short>(5060);
    EXPECT_FALSE(address.IsEmpty()) << "a port alone makes it non-empty";
    // The port is cleared first, so the next check sees the address alone.
    address = static_cast<unsigned short>(0);
    address = static_cast<unsigned int>(inet_addr("127.0.0.1"));
    EXPECT_FALSE(address.IsEmpty()) << "an address alone makes it non-empty";
    address = static_cast<unsigned short>(80);
    EXPECT_TRUE(address == Inet("127.0.0.1", 80));
    EXPECT_FALSE(address != Inet("127.0.0.1", 80));
    EXPECT_FALSE(address == Inet("127.0.0.1", 81));
    EXPECT_FALSE(address == Inet("127.0.0.2", 80));

    sockaddr_in padded = Inet("127.0.0.1", 80);
    std::memset(padded.sin_zero, 0xAB, sizeof padded.sin_zero);
    EXPECT_TRUE(address == padded) << "the padding is not compared";
    sockaddr_in otherFamily = padded;
    otherFamily.sin_family = AF_UNSPEC;
    EXPECT_FALSE(address == otherFamily);

    const sockaddr raw = address;
    SockAddr fromRaw(raw);
    EXPECT_STREQ(fromRaw.DottedDecimal(), "127.0.0.1");
    EXPECT_EQ(fromRaw.PortHostOrder(), 80);

    // The pointer conversions reach the stored endpoint itself.
    sockaddr_in* inside = static_cast<sockaddr_in*>(fromRaw);
    inside->sin_port = htons(90);
    EXPECT_EQ(fromRaw.PortHostOrder(), 90);
    // The copy carries the changed port, so the write through the pointer went into the stored
    // endpoint.
    SockAddr copy = fromRaw;
    EXPECT_EQ(copy.PortHostOrder(), 90);
    copy = Inet("8.8.4.4", 1);
    EXPECT_STREQ(copy.DottedDecimal(), "8.8.4.4");
}

TEST(SockAddr, PrivateRanges) {
    struct Case {
        const char* address;
        bool isPrivate;
    };
    const Case cases[] = {
        {"10.255.0.1", true},     {"10.0.0.0", true},       {"172.16.0.1", true},
        {"172.31.255.255", true}, {"192.168.1.1", true},    {"172.15.255.255", false},
        {"172.32.0.0", false},    {"192.169.0.1", false},   {"11.0.0.1", false},
        {"127.0.0.1", false},     {"9.255.255.255", false}, {"192.167.255.255", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // inet_addr gives network order, which is the order IsIpPrivate_Rfc1918 is handed.
        EXPECT_EQ(IsIpPrivate_Rfc1918(inet_addr(c.address)), c.isPrivate);
    }
}
