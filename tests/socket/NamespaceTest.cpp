// Interfaces, routes and route changes in a network namespace of the test's own, set up with
// iproute2: a veth pair whose ends both stay inside it, an address with a label of its own on
// loopback, and routes through gateways. Nothing leaves the namespace. Where the system does
// not let the test make a namespace, the tests are skipped and say why.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SocketTestSupport.h"
#include "socket/BsdSocket.h"
#include "socket/RouteHelper.h"

// Each test passes a lambda to InNamespace. InNamespace starts a thread, moves only that thread
// into a new network namespace with unshare, brings loopback up and runs the lambda there. Ip
// splits a command line into words, and Run spawns it through Spawn and waits for it, so every ip
// command and shell child inherits the thread's namespace. The first test builds interfaces and
// routes and checks what BsdSocket and RouteHelper report about them. The second waits on
// RouteHelper for a route change made by a shell loop. Results leave the thread in captured
// variables, which are read after the join, where skips are issued.
extern char** environ;

namespace namespace_test {

using namespace sockettest;

namespace {

// Builds a null-terminated argv whose pointers point into the strings of command, so command must
// outlive the call; posix_spawnp looks argv[0] up on PATH. Returns the child's pid, or -1 when the
// spawn itself fails; the caller must reap the child.
pid_t Spawn(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const auto& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}

// Runs a command in the calling thread's namespace; true when it exits with 0.
bool Run(const std::vector<std::string>& command) {
    const pid_t pid = Spawn(command);
    int status = 0;
    // False when the spawn failed, the wait failed, the child was ended by a signal or it exited
    // with a non-zero code.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Splits on each single space and runs ip with the words as its arguments, with no shell between.
// For "link set lo up" the words are link, set, lo and up: the last find returns npos, so substr
// takes the rest and start jumps to the end. Two spaces in a row would give an empty word, and an
// empty string runs plain ip.
bool Ip(const std::string& arguments) {
    std::vector<std::string> command = {"ip"};
    size_t start = 0;
    while (start < arguments.size()) {
        const size_t end = arguments.find(' ', start);
        command.push_back(arguments.substr(start, end - start));
        start = end == std::string::npos ? arguments.size() : end + 1;
    }
    return Run(command);
}

// Runs body on a thread that has a fresh network namespace to itself (the namespace ends with the
// thread). Returns the reason when it cannot, empty otherwise.
std::string InNamespace(const std::function<void()>& body) {
    std::string reason;
    // unshare(CLONE_NEWNET) moves only the calling thread, so a worker thread is used and the
    // test's own thread keeps its namespace; anything the body spawns starts inside the new one.
    std::thread thread([&] {
        if (unshare(CLONE_NEWNET) != 0) {
            reason = std::string("cannot make a network namespace: ") + std::strerror(errno);
            return;
        }
        // Loopback starts down in a new namespace. This is also the first use of ip, so its
        // failure is reported as ip being unavailable.
        if (!Ip("link set lo up")) {
            reason = "iproute2 (ip) is not available";
            return;
        }
        // An ASSERT that fails inside body returns only from this lambda; skips are therefore
        // settled by the caller after the join.
        body();
    });
    // The join orders the writes to reason, and to whatever body captured, before the caller reads
    // them.
    thread.join();
    return reason;
}

}  // namespace

TEST(Namespace, InterfacesRoutesAndOutInterfaces) {
    std::string skip;
    const std::string reason = InNamespace([&] {
        // Failing to make the veth pair counts as a skip, not a failure. It is recorded in skip
        // and issued on the test's thread after InNamespace returns, because GTEST_SKIP here would
        // only return from the lambda.
        if (!Ip("link add qv0 type veth peer name qv1")) {
            skip = "veth links are not available here";
            return;
        }
        ASSERT_TRUE(Ip("link set qv0 up"));
        ASSERT_TRUE(Ip("link set qv1 up"));
        ASSERT_TRUE(Ip("addr add 10.88.0.1/24 dev qv0"));
        ASSERT_TRUE(Ip("addr add 10.77.0.1/24 dev lo label lo:qv"));
        // The default route's gateway is what qv0 reports as its gateway below. The two /16 routes
        // give gateway routes that share qv0 and a mask, for GetRoutingTable and GetOutInterface.
        ASSERT_TRUE(Ip("route add default via 10.88.0.254"));
        ASSERT_TRUE(Ip("route add 10.99.0.0/16 via 10.88.0.2"));
        ASSERT_TRUE(Ip("route add 10.98.0.0/16 via 10.88.0.3"));

        std::vector<InterfaceInfo> interfaces;
        // Three entries: lo, the lo:qv label and qv0. qv1 is up but was given no address. Order is
        // not relied on, so each expected entry is found by its address.
        ASSERT_EQ(BsdSocket::GetLocalHostEx(&interfaces, nullptr), 3u) << BsdSocket::GetLastError();
        struct Expected {
            const char* address;
            const char* mask;
            const char* name;
            const char* description;
            const char* gateway;
            bool hasPhysAddr;
        };
        // The label is an entry of its own, named lo:qv with lo as its description. Only qv0 has a
        // hardware address string, 17 characters long, which StringToPhysAddr parses into six
        // bytes.
        const Expected expected[] = {
            {"127.0.0.1", "255.0.0.0", "lo", "", "0.0.0.0", false},
            {"10.77.0.1", "255.255.255.0", "lo:qv", "lo", "0.0.0.0", false},
            {"10.88.0.1", "255.255.255.0", "qv0", "", "10.88.0.254", true},
        };
        for (const auto& e : expected) {
            SCOPED_TRACE(e.address);
            const auto entry = std::find_if(interfaces.begin(), interfaces.end(), [&](auto& i) {
                return i.mAddress.IPAddrNetOrder() == Net(e.address);
            });
            ASSERT_NE(entry, interfaces.end());
            EXPECT_EQ(entry->mMask, Net(e.mask));
            EXPECT_EQ(entry->mName, e.name);
            EXPECT_EQ(entry->mDescription, e.description);
            EXPECT_EQ(entry->mGateway, Net(e.gateway));
            EXPECT_EQ(entry->mPhysAddr.size(), e.hasPhysAddr ? 17u : 0u);
            EXPECT_TRUE(entry->mEnabled);
            EXPECT_TRUE(entry->mConnected);
            char bytes[6];
            EXPECT_EQ(entry->StringToPhysAddr(bytes), e.hasPhysAddr);
        }

        std::vector<RouteInfo> routes;
        ASSERT_GT(BsdSocket::GetRoutingTable(&routes, nullptr), 0u);
        // Gives the index of the first route with this destination and mask, or -1, so the test
        // can check order as well as presence.
        auto position = [&](const char* destination, const char* mask) {
            for (size_t i = 0; i < routes.size(); ++i) {
                if (routes[i].mDestination == Net(destination) && routes[i].mMask == Net(mask)) {
                    return static_cast<int>(i);
                }
            }
            return -1;
        };
        const int subnet = position("10.88.0.0", "255.255.255.0");
        const int viaFirst = position("10.99.0.0", "255.255.0.0");
        const int viaSecond = position("10.98.0.0", "255.255.0.0");
        const int fallback = position("0.0.0.0", "0.0.0.0");
        EXPECT_GE(subnet, 0);
        EXPECT_GE(viaFirst, 0);
        EXPECT_GE(viaSecond, 0) << "a second gateway route on the same interface and mask counts";
        EXPECT_EQ(fallback, static_cast<int>(routes.size()) - 1) << "the default route comes last";
        EXPECT_LT(subnet, fallback);
        // EXPECT_GE does not stop the test, so a missing route (-1) is passed over here instead of
        // being used as an index.
        for (const int at : {subnet, viaFirst, viaSecond, fallback}) {
            if (at >= 0) {
                EXPECT_EQ(routes[static_cast<size_t>(at)].mIfAddress, Net("10.88.0.1"));
                EXPECT_EQ(routes[static_cast<size_t>(at)].mIfName, "qv0");
            }
        }

        struct Lookup {
            const char* target;
            const char* ifAddress;
            const char* mask;
            const char* name;
        };
        const Lookup lookups[] = {
            {"10.88.0.9", "10.88.0.1", "255.255.255.0", "qv0"},
            {"10.99.1.1", "10.88.0.1", "255.255.0.0", "qv0"},
            {"198.51.100.1", "10.88.0.1", "0.0.0.0", "qv0"},
            {"127.0.0.1", "127.0.0.1", "255.255.255.255", "lo"},
            {"10.77.0.1", "10.77.0.1", "255.255.255.255", "lo:qv"},
        };
        for (const auto& l : lookups) {
            SCOPED_TRACE(l.target);
            InterfaceInfo out;
            ASSERT_TRUE(
                BsdSocket::GetLocalRoute(SockAddr(l.target, static_cast<unsigned short>(0)), &out));
            EXPECT_EQ(out.mAddress.IPAddrNetOrder(), Net(l.ifAddress));
            EXPECT_EQ(out.mMask, Net(l.mask));
            EXPECT_EQ(out.mName, l.name);
        }

        struct Out {
            const char* destination;
            const char* local;
            const char* gateway;
        };
        const Out outs[] = {
            {"10.88.0.9", "10.88.0.1", "0.0.0.0"},
            {"198.51.100.1", "10.88.0.1", "10.88.0.254"},
            {"10.99.1.1", "10.88.0.1", "10.88.0.2"},
            {"10.77.0.1", "10.77.0.1", "0.0.0.0"},
        };
        for (const auto& o : outs) {
            SCOPED_TRACE(o.destination);
            unsigned long local = 0;
            unsigned long gateway = 1;
            ASSERT_TRUE(RouteHelper::GetOutInterface(Net(o.destination), local, gateway));
            EXPECT_EQ(local, Net(o.local));
            EXPECT_EQ(gateway, Net(o.gateway));
        }

        // A client that asks for a local port binds to the address of the route's interface.
        BsdSocket listener(false);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = Net("10.77.0.1");
        // Listening on port 0 lets the system choose the port; that port is read back into at so
        // the client connects to it.
        ASSERT_TRUE(listener.CreateTCPSocket(true, at, 0, 0));
        at.sin_port = htons(listener.GetSelfPort());
        const unsigned short port =
            BsdSocket::GetFreePort(SOCK_STREAM, 20000, 60000, Net("10.77.0.1"));
        BsdSocket client(false);
        ASSERT_TRUE(client.CreateTCPSocket(false, at, htons(port), 0)) << BsdSocket::GetLastError();
        EXPECT_EQ(client.GetLocalAddr().IPAddrNetOrder(), Net("10.77.0.1"));

        std::vector<InterfaceStatInfo> stats;
        EXPECT_EQ(BsdSocket::GetIfStatisticsEx(&stats), 3u);
    });
    if (!reason.empty()) {
        GTEST_SKIP() << reason;
    }
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
}

TEST(Namespace, ARouteChangeEndsTheWait) {
    bool result = false;
    bool stoppedByWatchdog = false;
    const std::string reason = InNamespace([&] {
        // helper is shared with the watchdog, which may call StopNotifyRtChange on it from its own
        // thread while NotifyRouteChange blocks on this one.
        RouteHelper helper;
        // The changes keep coming until the waiter has seen one (or for ten seconds), so one
        // made before the wait began cannot leave it waiting.
        const pid_t changer =
            Spawn({"sh", "-c",
                   "i=0; while [ $i -lt 100 ]; do ip route add 10.66.0.0/16 dev lo; "
                   "ip route del 10.66.0.0/16 dev lo; sleep 0.1; i=$((i+1)); done"});
        ASSERT_GT(changer, 0);
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        // The watchdog's 30 seconds outlast the changer's 100 rounds of at least 0.1 s each, so it
        // fires only when no change reached the waiter.
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate is checked under the lock, so a done set before this wait starts is
            // still seen; only a timeout with done false stops the waiter.
            if (!cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) {
                stoppedByWatchdog = true;
                helper.StopNotifyRtChange();
            }
        });
        // Blocks until a route change arrives or the watchdog stops it; stoppedByWatchdog tells
        // the two apart.
        result = helper.NotifyRouteChange();
        {
            // done is set under the mutex the watchdog waits with, so the notify cannot fall
            // between its check and its sleep.
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        cv.notify_all();
        watchdog.join();
        // The changer may still be looping, so it is ended and then reaped so that no zombie child
        // is left.
        kill(changer, SIGTERM);
        waitpid(changer, nullptr, 0);
    });
    if (!reason.empty()) {
        GTEST_SKIP() << reason;
    }
    // result and stoppedByWatchdog were written on the namespace thread and are read only after
    // its join.
    EXPECT_TRUE(result);
    EXPECT_FALSE(stoppedByWatchdog) << "no route change reached the waiter";
}

}  // namespace namespace_test
