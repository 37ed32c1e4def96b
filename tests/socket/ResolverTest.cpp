/*
 * Checks BsdSocket's static name and address helpers against loopback and the machine's own host
 * name. GetHostByName is checked field by field on a prefilled sockaddr_in. ErrorProbe::Mark sets
 * a known error text first, so the test can see whether a lookup rewrote GetLastError. GetFreePort
 * is probed against ports held by sockets that stay alive for the whole test. GetLocalAddr and
 * GetPeerAddr are compared across one connected TcpPair.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "SocketTestSupport.h"
#include "socket/BsdSocket.h"

namespace resolver_test {

using namespace sockettest;

TEST(Resolver, GetHostByName) {
    struct Case {
        const char* name;
        bool found;
        const char* dotted;
        const char* text;  // error text afterwards, null when unchanged
    };
    // A name with characters no host name may carry fails inside the resolver, without asking a
    // name server: these tests must not send anything beyond loopback.
    const Case cases[] = {
        {"localhost", true, "127.0.0.1", nullptr},
        {"127.0.0.1", true, "127.0.0.1", nullptr},
        {"no_such_host!", false, "0.0.0.0", "GetHostByName error #11001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorProbe::Mark();
        sockaddr_in address;
        std::memset(&address, 0x5A, sizeof address);
        EXPECT_EQ(BsdSocket::GetHostByName(c.name, &address), c.found);
        EXPECT_STREQ(SockAddr(address).DottedDecimal(), c.dotted);
        EXPECT_EQ(address.sin_port, 0);
        EXPECT_EQ(address.sin_family, c.found ? AF_INET : 0);
        const char zeros[sizeof address.sin_zero] = {};
        EXPECT_EQ(std::memcmp(address.sin_zero, zeros, sizeof zeros), 0);
        // Mark leaves the text "marker error". Successful lookups must keep it, while the failed
        // one replaces it.
        EXPECT_EQ(BsdSocket::GetLastError(), c.text != nullptr ? c.text : "marker error");
    }
}

TEST(Resolver, GetHostByAddrReturnsAnOwnedName) {
    std::string name;
    {
        const sockaddr_in loopback = Loopback(0);
        name = BsdSocket::GetHostByAddr(&loopback);
    }
    // No object is alive here any more, and the name is still ours.
    EXPECT_FALSE(name.empty());
    sockaddr_in back{};
    EXPECT_TRUE(BsdSocket::GetHostByName(name.c_str(), &back));
    EXPECT_EQ(ntohl(back.sin_addr.s_addr) >> 24, 127u);
}

TEST(Resolver, GetLocalHostAppendsAndNamesTheHost) {
    std::vector<SockAddr> list;
    std::string name;
    const uint64_t first = BsdSocket::GetLocalHost(&list, &name);
    ASSERT_GT(first, 0u) << BsdSocket::GetLastError();
    char expected[128] = {};
    // One byte is held back so the buffer stays null-terminated even if gethostname truncates.
    ASSERT_EQ(gethostname(expected, sizeof expected - 1), 0);
    EXPECT_EQ(name, expected);
    for (const auto& address : list) {
        EXPECT_EQ(address.PortHostOrder(), 0);
        EXPECT_NE(address.IPAddrNetOrder(), 0u);
    }
    // The list is appended to, not replaced, and the return value is its total size. A first call
    // giving 3 leaves 3 entries; the second adds 3 more and returns 6.
    EXPECT_EQ(BsdSocket::GetLocalHost(&list, nullptr), 2 * first);
}

TEST(Resolver, GetFreePort) {
    // Hold a port of each kind so that "in use" is certain.
    BsdSocket tcpHolder(false);
    ASSERT_TRUE(tcpHolder.CreateTCPSocket(true, Loopback(0), 0, 0));
    const unsigned short tcpBusy = tcpHolder.GetSelfPort();
    BsdSocket udpHolder(false);
    sockaddr_in any = Loopback(0);
    ASSERT_TRUE(udpHolder.CreateUDPSocket(&any));
    const unsigned short udpBusy = udpHolder.GetSelfPort();
    // GetFreePort takes the address in network order, as htonl and Net give it.
    const unsigned long loopback = htonl(INADDR_LOOPBACK);

    struct Case {
        const char* what;
        int type;
        unsigned short first;
        unsigned short last;
        unsigned short expected;  // 0: none; 1: some port in [first, last]
    };
    // Ports below 1024 are never offered, and a range whose first port lies past its last yields
    // 0. A range holding only a port that is busy for that socket type also yields 0.
    const Case cases[] = {
        {"below 1024 only", SOCK_STREAM, 80, 90, 0},
        {"empty range", SOCK_STREAM, 40000, 39999, 0},
        {"only port in use (stream)", SOCK_STREAM, tcpBusy, tcpBusy, 0},
        {"only port in use (datagram)", SOCK_DGRAM, udpBusy, udpBusy, 0},
        {"a range with room", SOCK_STREAM, 30000, 60000, 1},
        {"a datagram range with room", SOCK_DGRAM, 30000, 60000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned short port = BsdSocket::GetFreePort(c.type, c.first, c.last, loopback);
        if (c.expected == 0) {
            EXPECT_EQ(port, 0);
        } else {
            EXPECT_GE(port, c.first);
            EXPECT_LE(port, c.last);
        }
    }
    // A search starting at the busy TCP port must move past it.
    const unsigned short next = BsdSocket::GetFreePort(SOCK_STREAM, tcpBusy, 65535, loopback);
    EXPECT_NE(next, tcpBusy);
}

TEST(Resolver, GetFreePortEndsAtTheLastPort) {
    BsdSocket holder(false);
    sockaddr_in top = Loopback(65535);
    // Binding port 65535 itself proves that the port was free and keeps it busy for the first
    // check.
    if (!holder.CreateUDPSocket(&top)) {
        GTEST_SKIP() << "port 65535 is taken by another program: " << BsdSocket::GetLastError();
    }
    // A one-port range at 65535, the largest unsigned short, must end with 0 while the port is
    // held and return 65535 once it is closed.
    EXPECT_EQ(BsdSocket::GetFreePort(SOCK_DGRAM, 65535, 65535, htonl(INADDR_LOOPBACK)), 0);
    holder.Close();
    EXPECT_EQ(BsdSocket::GetFreePort(SOCK_DGRAM, 65535, 65535, htonl(INADDR_LOOPBACK)), 65535);
}

TEST(Resolver, LocalAddrAndPeerNames) {
    TcpPair pair;
    ASSERT_TRUE(pair.Open());
    std::string localName;
    sockaddr_in local{};
    // GetLocalAddr also reports the host name, which must equal what gethostname gives.
    EXPECT_TRUE(pair.client.GetLocalAddr(&local, &localName));
    EXPECT_EQ(ntohs(local.sin_port), pair.client.GetSelfPort());
    char expected[128] = {};
    ASSERT_EQ(gethostname(expected, sizeof expected - 1), 0);
    EXPECT_EQ(localName, expected);

    std::string peerName;
    sockaddr_in peer{};
    EXPECT_TRUE(pair.server.GetPeerAddr(&peer, &peerName));
    // The server sees the client's own port as its peer's port, which ties GetLocalAddr and
    // GetPeerAddr to the same connection.
    EXPECT_EQ(ntohs(peer.sin_port), pair.client.GetSelfPort());
    EXPECT_FALSE(peerName.empty());
}

}  // namespace resolver_test
