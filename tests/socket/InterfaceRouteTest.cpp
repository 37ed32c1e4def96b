/*
 * Checks the interface list, per-interface traffic counters, routing-table lookups and
 * RouteHelper's route-change wait, relying on loopback as the one interface every host has.
 * FindByAddress and FindStats find entries by address or by name in the returned vectors. Waiter
 * runs NotifyRouteChange on a thread of its own. This lets a test stop or destroy the helper in
 * the meantime and see the wait end with true within a time bound.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "SocketTestSupport.h"
#include "socket/BsdSocket.h"
#include "socket/RouteHelper.h"

namespace interface_route_test {

using namespace sockettest;

namespace {

// Returns the first entry whose address in network order matches dotted, or null. The pointer
// stays valid only while the list is not resized.
const InterfaceInfo* FindByAddress(const std::vector<InterfaceInfo>& list, const char* dotted) {
    for (const auto& entry : list) {
        if (entry.mAddress.IPAddrNetOrder() == Net(dotted)) {
            return &entry;
        }
    }
    return nullptr;
}

// Returns the first entry with exactly this name, or null; the same lifetime rule applies to the
// pointer.
const InterfaceStatInfo* FindStats(const std::vector<InterfaceStatInfo>& list,
                                   const std::string& name) {
    for (const auto& entry : list) {
        if (entry.mName == name) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

TEST(Interfaces, LoopbackIsListedWithItsAddressAndState) {
    std::vector<InterfaceInfo> list;
    std::string host;
    ASSERT_GT(BsdSocket::GetLocalHostEx(&list, &host), 0u) << BsdSocket::GetLastError();
    const InterfaceInfo* loopback = FindByAddress(list, "127.0.0.1");
    ASSERT_NE(loopback, nullptr);
    EXPECT_EQ(loopback->mMask, Net("255.0.0.0"));
    EXPECT_EQ(loopback->mName, "lo");
    EXPECT_TRUE(loopback->mEnabled);
    EXPECT_TRUE(loopback->mConnected);
    EXPECT_EQ(loopback->mPhysAddr, "") << "loopback has no hardware address";
    // The listed address carries no port.
    EXPECT_EQ(loopback->mAddress.PortHostOrder(), 0);
    char expected[128] = {};
    // gethostname may leave the name unterminated when it is cut short, so the buffer starts
    // zeroed and one byte is held back.
    ASSERT_EQ(gethostname(expected, sizeof expected - 1), 0);
    EXPECT_EQ(host, expected);
    for (const auto& entry : list) {
        SCOPED_TRACE(entry.mName);
        // A hardware address is either empty or 17 characters: six two-digit groups and five
        // separators.
        EXPECT_TRUE(entry.mPhysAddr.empty() || entry.mPhysAddr.size() == 17) << entry.mPhysAddr;
    }
}

TEST(Interfaces, AnotherCallAppendsAndRenamesWhatItFindsUnderAnotherName) {
    std::vector<InterfaceInfo> first;
    const uint64_t count = BsdSocket::GetLocalHostEx(&first, nullptr);
    ASSERT_GT(count, 0u);
    // Same names: everything is appended again.
    std::vector<InterfaceInfo> twice = first;
    // Every entry found has a name already present in twice, yet each is appended again, so the
    // count doubles.
    EXPECT_EQ(BsdSocket::GetLocalHostEx(&twice, nullptr), 2 * count);

    // An entry for loopback's address and mask under another name takes the system's name and
    // keeps its own as the description; with another mask it is a different entry.
    std::vector<InterfaceInfo> seeded(2);
    seeded[0].mAddress = static_cast<unsigned int>(Net("127.0.0.1"));
    seeded[0].mMask = Net("255.0.0.0");
    seeded[0].mName = "Loopback Pseudo-Interface";
    seeded[1] = seeded[0];
    seeded[1].mMask = Net("255.255.255.0");
    // Worked count: two seeded entries plus count system entries, less one because the system's
    // loopback merges into seeded[0] instead of being appended.
    ASSERT_EQ(BsdSocket::GetLocalHostEx(&seeded, nullptr), 2 + count - 1);
    EXPECT_EQ(seeded[0].mName, "lo");
    EXPECT_EQ(seeded[0].mDescription, "Loopback Pseudo-Interface");
    EXPECT_EQ(seeded[1].mName, "Loopback Pseudo-Interface");
    // Exactly two entries have the loopback address: the merged seeded[0] and the /24 seeded[1].
    // The system's own loopback is therefore not also appended.
    EXPECT_EQ(std::count_if(seeded.begin(), seeded.end(),
                            [](const InterfaceInfo& e) {
                                return e.mAddress.IPAddrNetOrder() == Net("127.0.0.1");
                            }),
              2);
}

TEST(Interfaces, StringToPhysAddr) {
    struct Case {
        const char* text;
        bool accepted;
        unsigned char bytes[6];
    };
    // Only six two-digit hex groups joined by hyphens are accepted, in either letter case. A
    // colon, missing separators, a one-digit group, a non-hex digit, a trailing hyphen and empty
    // text are all rejected.
    const Case cases[] = {
        {"00-1a-2B-3c-4D-5e", true, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {"FF-FF-FF-FF-FF-FF", true, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"00-1A-2B:3C-4D-5E", false, {}},
        {"001A2B3C4D5E", false, {}},
        {"0-1A-2B-3C-4D-5E", false, {}},
        {"00-1A-2B-3C-4D-5G", false, {}},
        {"00-1A-2B-3C-4D-5E-", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        InterfaceInfo info;
        info.mPhysAddr = c.text;
        char bytes[6] = {};
        EXPECT_EQ(info.StringToPhysAddr(bytes), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(std::string(bytes, 6),
                      std::string(reinterpret_cast<const char*>(c.bytes), 6));
        }
    }
    InterfaceInfo valid;
    valid.mPhysAddr = "00-1A-2B-3C-4D-5E";
    // A null output buffer is refused even when the text is valid.
    EXPECT_FALSE(valid.StringToPhysAddr(nullptr));
}

TEST(Interfaces, LoopbackCountersGrowWithLoopbackTraffic) {
    std::vector<InterfaceStatInfo> before;
    ASSERT_GT(BsdSocket::GetIfStatisticsEx(&before), 0u) << BsdSocket::GetLastError();
    const InterfaceStatInfo* loopBefore = FindStats(before, "lo");
    ASSERT_NE(loopBefore, nullptr);
    // The snapshot is copied so the later comparison does not depend on the first vector.
    const InterfaceStatInfo start = *loopBefore;

    UdpPair pair;
    ASSERT_TRUE(pair.Open());
    const sockaddr_in to = pair.AddressOfB();
    constexpr int kDatagrams = 20;
    char buffer[100] = {};
    for (int i = 0; i < kDatagrams; ++i) {
        ASSERT_EQ(pair.a.SendDatagram(buffer, sizeof buffer, reinterpret_cast<const sockaddr*>(&to),
                                      5, 0),
                  static_cast<int>(sizeof buffer));
        ASSERT_EQ(pair.b.ReceiveDatagram(buffer, sizeof buffer, nullptr, 5, 0),
                  static_cast<int>(sizeof buffer));
    }
    // The stale entry shows that GetIfStatisticsEx clears the vector before filling it.
    std::vector<InterfaceStatInfo> after = {InterfaceStatInfo{"stale", 1, 2, 3, 4}};
    ASSERT_GT(BsdSocket::GetIfStatisticsEx(&after), 0u);
    EXPECT_EQ(FindStats(after, "stale"), nullptr) << "the list is emptied first";
    const InterfaceStatInfo* loopAfter = FindStats(after, "lo");
    ASSERT_NE(loopAfter, nullptr);
    // At least, not equal, because other loopback traffic on the host is counted too; for bytes
    // that is 20 times 100 = 2000.
    EXPECT_GE(loopAfter->mPacketsSent, start.mPacketsSent + kDatagrams);
    EXPECT_GE(loopAfter->mPacketsReceived, start.mPacketsReceived + kDatagrams);
    EXPECT_GE(loopAfter->mBytesSent, start.mBytesSent + kDatagrams * sizeof buffer);
    EXPECT_GE(loopAfter->mBytesReceived, start.mBytesReceived + kDatagrams * sizeof buffer);
}

TEST(Routes, TheLoopbackRouteAndTheOrderOfTheTable) {
    std::vector<RouteInfo> routes = {RouteInfo(1, 2, 3, "stale")};
    // One blank interface entry goes in, and the loopback address must be among the results.
    std::vector<InterfaceInfo> interfaces(1);
    ASSERT_GT(BsdSocket::GetRoutingTable(&routes, &interfaces), 0u) << BsdSocket::GetLastError();
    EXPECT_TRUE(std::none_of(routes.begin(), routes.end(),
                             [](const RouteInfo& r) { return r.mIfName == "stale"; }));
    EXPECT_NE(FindByAddress(interfaces, "127.0.0.1"), nullptr);

    unsigned long address = 1;
    std::string name = "x";
    ASSERT_TRUE(BsdSocket::GetLocalRouteEx(SockAddr("127.0.0.1", static_cast<unsigned short>(0)),
                                           routes, &address, &name));
    EXPECT_EQ(address, Net("127.0.0.1"));
    EXPECT_EQ(name, "lo");
    // Whatever the host's table, a default route (mask 0) can only come last.
    for (size_t i = 0; i + 1 < routes.size(); ++i) {
        EXPECT_NE(routes[i].mMask, 0u) << "default route at " << i;
    }

    InterfaceInfo out;
    // The port is preset to 77 so the check below can show that GetLocalRoute replaces only the
    // address part.
    out.mAddress = static_cast<unsigned short>(77);
    ASSERT_TRUE(
        BsdSocket::GetLocalRoute(SockAddr("127.0.0.1", static_cast<unsigned short>(0)), &out));
    EXPECT_EQ(out.mAddress.IPAddrNetOrder(), Net("127.0.0.1"));
    EXPECT_EQ(out.mAddress.PortHostOrder(), 77) << "the port of out is left as it was";
    EXPECT_EQ(out.mName, "lo");
}

TEST(Routes, LookUpInAGivenList) {
    const std::vector<RouteInfo> routes = {
        RouteInfo(Net("192.0.2.1"), Net("255.255.0.0"), Net("10.1.0.0"), "narrow"),
        RouteInfo(Net("192.0.2.2"), Net("255.0.0.0"), Net("10.0.0.0"), "wide"),
        RouteInfo(Net("192.0.2.3"), 0, 0, "default"),
    };
    struct Case {
        const char* target;
        const std::vector<RouteInfo>* list;
        bool found;
        const char* ifAddress;
        const char* ifName;
    };
    const std::vector<RouteInfo> none;
    const Case cases[] = {
        {"10.1.2.3", &routes, true, "192.0.2.1", "narrow"},
        {"10.2.0.1", &routes, true, "192.0.2.2", "wide"},
        {"203.0.113.9", &routes, true, "192.0.2.3", "default"},
        {"10.1.2.3", &none, false, "0.0.0.0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        unsigned long address = 12345;
        std::string name = "before";
        EXPECT_EQ(BsdSocket::GetLocalRouteEx(SockAddr(c.target, static_cast<unsigned short>(0)),
                                             *c.list, &address, &name),
                  c.found);
        EXPECT_EQ(address, Net(c.ifAddress));
        EXPECT_EQ(name, c.ifName);
    }
    // With null outputs and no routes the call simply returns false.
    EXPECT_FALSE(BsdSocket::GetLocalRouteEx(SockAddr(), none, nullptr, nullptr));
}

TEST(Routes, OutInterfaceTowardsLoopback) {
    unsigned long local = 0;
    unsigned long gateway = 99;
    ASSERT_TRUE(RouteHelper::GetOutInterface(Net("127.0.0.1"), local, gateway));
    EXPECT_EQ(local, Net("127.0.0.1"));
    // A gateway of 0 is expected for this loopback destination.
    EXPECT_EQ(gateway, 0u);
    std::string name = "eth0";
    EXPECT_EQ(GetInterfacePeerAddress(name), "");
}

namespace {

// Runs NotifyRouteChange on a thread of its own and tells when it has returned.
class Waiter {
public:
    // The helper is captured by reference, so it must outlive the wait, or its destructor must not
    // return until the wait has left, as the last test requires.
    explicit Waiter(RouteHelper& helper)
        : result_(
              std::async(std::launch::async, [&helper] { return helper.NotifyRouteChange(); })) {}
    bool ReturnedWithin(std::chrono::seconds limit) {
        return result_.wait_for(limit) == std::future_status::ready;
    }
    // A future can be read only once, so call this at most once and after ReturnedWithin.
    bool Result() { return result_.get(); }
    // Until the helper says a wait has begun; the bound is only a hang's.
    static bool Started(const RouteHelper& helper) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Spins on IsWaiting, yielding between checks.
        while (!helper.IsWaiting() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        return helper.IsWaiting();
    }

private:
    std::future<bool> result_;
};

}  // namespace

TEST(RouteHelper, StopEndsAWaitWhetherItCameBeforeOrDuringTheWait) {
    struct Case {
        const char* what;
        bool letItStart;
    };
    const Case cases[] = {
        {"stop at once, the waiter may not be waiting yet", false},
        {"stop while the waiter waits", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RouteHelper helper;
        Waiter waiter(helper);
        if (c.letItStart) {
            // Only the second case lets the wait begin before the stop; the first races the thread
            // start.
            EXPECT_TRUE(Waiter::Started(helper));
        }
        EXPECT_TRUE(helper.StopNotifyRtChange());
        // After a stop the helper no longer reports a wait in progress.
        EXPECT_FALSE(helper.IsWaiting());
        ASSERT_TRUE(waiter.ReturnedWithin(std::chrono::seconds(20)));
        EXPECT_TRUE(waiter.Result());
    }
}

TEST(RouteHelper, StopWithNobodyWaitingEndsTheNextWait) {
    RouteHelper helper;
    // A stop with no waiter is remembered, so the next NotifyRouteChange returns true without a
    // route change.
    EXPECT_TRUE(helper.StopNotifyRtChange());
    Waiter waiter(helper);
    ASSERT_TRUE(waiter.ReturnedWithin(std::chrono::seconds(20)));
    EXPECT_TRUE(waiter.Result());
}

TEST(RouteHelper, DestroyingTheHelperReleasesAndOutlivesItsWaiter) {
    auto helper = std::make_unique<RouteHelper>();
    Waiter waiter(*helper);
    // The wait must have begun so that destruction has a live waiter to wake.
    EXPECT_TRUE(Waiter::Started(*helper));
    // The destructor wakes the waiter and returns only after it has left; the sanitizer build
    // sees any touch of the freed object.
    helper.reset();
    ASSERT_TRUE(waiter.ReturnedWithin(std::chrono::seconds(20)));
    EXPECT_TRUE(waiter.Result());
}

}  // namespace interface_route_test
