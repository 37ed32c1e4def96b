/*
 * Tests of BsdSocket over real loopback sockets: the shared last-error text and code, the
 * live-object count, create and close cycles, blocking modes, TCP connect and accept, timed send
 * and receive, datagrams and socket options. The error state is static and shared by every socket
 * and thread. Many checks therefore first set a known text with ErrorProbe::Mark and compare
 * against it afterwards; a text still equal to the marker means the call left the text alone.
 * TcpPair, UdpPair, Loopback, WaitReadable and ResetAndClose come from the support header; they
 * open connected pairs, build loopback addresses and set up peer states.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SocketTestSupport.h"
#include "socket/BsdSocket.h"

namespace bsd_socket_test {

using namespace sockettest;

namespace {

constexpr char kHello[] = "hello";
constexpr int kHelloLength = 5;

}  // namespace

TEST(BsdSocketErrorState, FreshProcessReportsNoErrors) {
    // Death-test children re-run the program for this test alone, so the state is untouched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits 0 only if the text reads "No errors." and the code is 0. std::_Exit ends the
    // child without running destructors or exit handlers.
    EXPECT_EXIT(
        {
            const bool fresh =
                BsdSocket::GetLastError() == "No errors." && BsdSocket::GetLastErrorCode() == 0;
            std::_Exit(fresh ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(BsdSocketErrorState, TextIsContextErrorAndCodeAndChangesOnlyOnce) {
    ErrorProbe probe;
    // The code is written straight into the static. FormatErrorMessage builds "<context> error
    // #<code>" and returns true only when the text changes. Repeating the same context therefore
    // returns false, and so does Error with that context.
    BsdSocket::mLastErrCode = 10054;
    EXPECT_TRUE(probe.FormatErrorMessage("Receive", false));
    EXPECT_EQ(BsdSocket::GetLastError(), "Receive error #10054");
    EXPECT_FALSE(probe.FormatErrorMessage("Receive", false)) << "same text must not count again";
    EXPECT_FALSE(probe.Error("Receive", false));

    // With a code of 0, the "#<code>" part is dropped and the code stays 0.
    BsdSocket::mLastErrCode = 0;
    EXPECT_TRUE(probe.Error("Send timeout", false));
    EXPECT_EQ(BsdSocket::GetLastError(), "Send timeout error");
    EXPECT_EQ(BsdSocket::GetLastErrorCode(), 0);
}

TEST(BsdSocketErrorState, OperationsOnAnEmptySocket) {
    // An object with no descriptor. Each call below fails on that alone and sets its own text.
    BsdSocket empty(false);
    char buffer[8];
    int value = 1;
    struct Case {
        const char* what;
        std::function<long()> call;
        long expected;
        const char* text;
    };
    // The data and option calls return 0 with "Empty socket error", ChangeMode has its own text,
    // and Accept returns -3 as if no server existed.
    const Case cases[] = {
        {"Send", [&] { return empty.Send(kHello, kHelloLength, 0, 0); }, 0, "Empty socket error"},
        {"Receive", [&] { return empty.Receive(buffer, sizeof buffer, 0, 0); }, 0,
         "Empty socket error"},
        {"SendDatagram", [&] { return empty.SendDatagram(kHello, 5, nullptr, 0, 0); }, 0,
         "Empty socket error"},
        {"ReceiveDatagram",
         [&] { return empty.ReceiveDatagram(buffer, sizeof buffer, nullptr, 0, 0); }, 0,
         "Empty socket error"},
        {"SetSocketOption",
         [&] {
             return static_cast<long>(empty.SetSocketOption(
                 SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char*>(&value), sizeof value));
         },
         0, "Empty socket error"},
        {"ChangeMode", [&] { return static_cast<long>(empty.ChangeMode(0)); }, 0,
         "Change mode for empty socket error"},
        {"Accept",
         [&] {
             BsdSocket client(false);
             return static_cast<long>(empty.Accept(client));
         },
         -3, "Server not created error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Marking before each call means a call that set no text would still read "marker error"
        // and fail the check.
        ErrorProbe::Mark();
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(BsdSocket::GetLastError(), c.text);
    }
}

// Eight threads each run 2000 failing calls, cycling through three kinds by (t + i) % 3. The text
// read afterwards may come from another thread, so any of the three is accepted. A text mixed from
// two writes would match none of them and count as bad. Every object is destroyed again, so the
// counter must end where it began.
TEST(BsdSocketErrorState, ConcurrentFailuresKeepAWholeTextAndTheCountBalanced) {
    const int before = BsdSocket::mObjCounter;
    const std::set<std::string> possible = {
        "Empty socket error", "Change mode for empty socket error", "Server not created error"};
    std::atomic<bool> go{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // Every thread spins until go, so all of them start together and their writes overlap.
            while (!go) {
            }
            for (int i = 0; i < 2000; ++i) {
                BsdSocket socket(false);
                char buffer[4];
                switch ((t + i) % 3) {
                    case 0:
                        socket.Receive(buffer, sizeof buffer, 0, 0);
                        break;
                    case 1:
                        socket.ChangeMode(0);
                        break;
                    default: {
                        BsdSocket client(false);
                        socket.Accept(client);
                    }
                }
                if (possible.count(BsdSocket::GetLastError()) == 0) {
                    ++bad;
                }
            }
        });
    }
    go = true;
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(BsdSocket::mObjCounter, before);
}

TEST(BsdSocketLifecycle, LiveObjectsAndStaticOperationsKeepTheCount) {
    const int before = BsdSocket::mObjCounter;
    {
        BsdSocket first(false);
        auto second = std::make_unique<BsdSocket>(false);
        EXPECT_EQ(BsdSocket::mObjCounter, before + 2);
        second.reset();
        EXPECT_EQ(BsdSocket::mObjCounter, before + 1);
    }
    EXPECT_EQ(BsdSocket::mObjCounter, before);
    sockaddr_in address{};
    // These static calls must leave the count as it was.
    BsdSocket::GetHostByName("127.0.0.1", &address);
    BsdSocket::GetFreePort(SOCK_STREAM, 1024, 1030, 0);
    EXPECT_EQ(BsdSocket::mObjCounter, before);
}

TEST(BsdSocketLifecycle, CreateCloseAndCreateAgain) {
    BsdSocket socket(false);
    // A fresh object has type and protocol -1 and no descriptor.
    EXPECT_EQ(socket.GetSocketType(), -1);
    EXPECT_EQ(socket.GetProtocolType(), -1);
    EXPECT_EQ(static_cast<BsdSocket::Handle>(socket), BsdSocket::kNoSocket);

    ASSERT_TRUE(socket.CreateSocketEx(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    EXPECT_EQ(socket.GetSocketType(), SOCK_STREAM);
    EXPECT_EQ(socket.GetProtocolType(), IPPROTO_TCP);
    // A second create on an open socket fails with its own text, and the UDP and TCP helpers
    // refuse as well.
    EXPECT_FALSE(socket.CreateSocketEx(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    EXPECT_EQ(BsdSocket::GetLastError(), "Socket already created error");
    EXPECT_FALSE(socket.CreateUDPSocket(nullptr));
    EXPECT_FALSE(socket.CreateTCPSocket(false, Loopback(1), 0, 0));

    ASSERT_TRUE(socket.ChangeMode(0));
    // Close succeeds again on a closed socket. Closing sets the mode back to 1, but type and
    // protocol stay.
    EXPECT_TRUE(socket.Close());
    EXPECT_TRUE(socket.Close());
    EXPECT_EQ(socket.GetMode(), 1);
    EXPECT_EQ(socket.GetSocketType(), SOCK_STREAM) << "type and protocol survive a close";

    // The same object can be created again, this time as UDP.
    ASSERT_TRUE(socket.CreateUDPSocket(nullptr));
    EXPECT_EQ(socket.GetSocketType(), SOCK_DGRAM);
    EXPECT_EQ(socket.GetProtocolType(), IPPROTO_UDP);
}

TEST(BsdSocketLifecycle, CreateSocketExFailureKeepsTypeAndProtocol) {
    BsdSocket socket(false);
    // The system rejects a stream socket with the UDP protocol, yet the requested type and
    // protocol are kept. Only the text's prefix is checked, because the number after it depends on
    // the system.
    EXPECT_FALSE(socket.CreateSocketEx(AF_INET, SOCK_STREAM, IPPROTO_UDP));
    EXPECT_EQ(socket.GetSocketType(), SOCK_STREAM);
    EXPECT_EQ(socket.GetProtocolType(), IPPROTO_UDP);
    EXPECT_EQ(BsdSocket::GetLastError().rfind("CreateSocketEx error #", 0), 0u)
        << BsdSocket::GetLastError();
}

TEST(BsdSocketMode, ChangeModeSwitchesTheDescriptor) {
    BsdSocket socket(false);
    ASSERT_TRUE(socket.CreateUDPSocket(nullptr));
    struct Step {
        int mode;
        bool nonBlocking;
    };
    // Mode 1 makes the descriptor blocking, while 0 and 2 make it non-blocking. Setting 0 twice
    // keeps it that way. Each step reads O_NONBLOCK straight from the descriptor.
    const Step steps[] = {{1, false}, {0, true}, {0, true}, {1, false}, {2, true}, {1, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mode);
        EXPECT_TRUE(socket.ChangeMode(step.mode));
        EXPECT_EQ(socket.GetMode(), step.mode);
        EXPECT_EQ((fcntl(Fd(socket), F_GETFL) & O_NONBLOCK) != 0, step.nonBlocking);
    }
}

TEST(BsdSocketTcp, ConnectAcceptAndAddresses) {
    TcpPair pair;
    ASSERT_TRUE(pair.Open()) << BsdSocket::GetLastError();
    // The listener was bound to port 0, so the system chose a port, which must be nonzero.
    const unsigned short port = pair.listener.GetSelfPort();
    EXPECT_NE(port, 0);

    // The comparison is against the remote address stored on the socket.
    EXPECT_TRUE(pair.client == Loopback(port));
    EXPECT_FALSE(pair.client != Loopback(port));
    EXPECT_EQ(pair.client.GetLocalAddr().IPAddrHostOrder(), INADDR_LOOPBACK);
    EXPECT_NE(pair.client.GetSelfPort(), 0);

    // The accepted side carries the listener's type, protocol and local address, and the
    // client's address as its remote.
    EXPECT_EQ(pair.server.GetSocketType(), SOCK_STREAM);
    EXPECT_EQ(pair.server.GetProtocolType(), IPPROTO_TCP);
    EXPECT_EQ(pair.server.GetSelfPort(), port);
    EXPECT_TRUE(pair.server == Loopback(pair.client.GetSelfPort()));
    // The accepted socket starts in mode 1 (blocking), whatever the listener's mode.
    EXPECT_EQ(pair.server.GetMode(), 1);

    BsdSocket occupied(false);
    ASSERT_TRUE(occupied.CreateUDPSocket(nullptr));
    // Accept only fills an object with no descriptor. Otherwise it returns -3 with this text.
    EXPECT_EQ(pair.listener.Accept(occupied), -3);
    EXPECT_EQ(BsdSocket::GetLastError(), "Not empty socket for Accept error");
}

TEST(BsdSocketTcp, NonBlockingAcceptWithNothingWaiting) {
    BsdSocket listener(false);
    ASSERT_TRUE(listener.CreateTCPSocket(true, Loopback(0), 0, 0));
    ASSERT_TRUE(listener.ChangeMode(0));
    BsdSocket client(false);
    ErrorProbe::Mark("before");
    // A non-blocking accept with nothing queued returns -1 and leaves client empty. The code
    // becomes 10035, but the text still reads "before error".
    EXPECT_EQ(listener.Accept(client), -1);
    EXPECT_EQ(static_cast<BsdSocket::Handle>(client), BsdSocket::kNoSocket);
    EXPECT_EQ(BsdSocket::GetLastErrorCode(), 10035);
    EXPECT_EQ(BsdSocket::GetLastError(), "before error") << "would-block is no error";
}

TEST(BsdSocketTcp, ClientBoundToALocalPortUsesTheRouteToTheServer) {
    BsdSocket listener(false);
    ASSERT_TRUE(listener.CreateTCPSocket(true, Loopback(0), 0, 0));
    // The address is passed in network order and the port comes back in host order, as the
    // comparison with GetSelfPort below shows.
    const unsigned short localPort =
        BsdSocket::GetFreePort(SOCK_STREAM, 20000, 60000, htonl(INADDR_LOOPBACK));
    ASSERT_NE(localPort, 0);
    BsdSocket client(false);
    // Port and address are taken in network order.
    ASSERT_TRUE(
        client.CreateTCPSocket(false, Loopback(listener.GetSelfPort()), htons(localPort), 0))
        << BsdSocket::GetLastError();
    EXPECT_EQ(client.GetSelfPort(), localPort);
    EXPECT_EQ(client.GetLocalAddr().IPAddrHostOrder(), INADDR_LOOPBACK);
}

TEST(BsdSocketTcp, ConnectExToARefusingPort) {
    // A bound socket that does not listen: connections to its port are refused at once.
    BsdSocket closedPort(false);
    // Bound but not listening, so connections to this port are refused.
    ASSERT_TRUE(closedPort.CreateSocketEx(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in bindTo = Loopback(0);
    ASSERT_TRUE(closedPort.BindEx(&bindTo));
    const sockaddr_in target = Loopback(closedPort.GetSelfPort());

    struct Case {
        int mode;
        bool result;
        bool socketKept;
    };
    // In mode 0, ConnectEx returns true and keeps the socket, because the refusal only arrives
    // later. In mode 1, it fails at once, closes the socket and puts the system's errno number in
    // the text.
    const Case cases[] = {{0, true, true}, {1, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        BsdSocket socket(false);
        ASSERT_TRUE(socket.CreateSocketEx(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        ASSERT_TRUE(socket.ChangeMode(c.mode));
        EXPECT_EQ(socket.ConnectEx(target), c.result);
        EXPECT_EQ(static_cast<BsdSocket::Handle>(socket) != BsdSocket::kNoSocket, c.socketKept);
        if (!c.result) {
            EXPECT_EQ(BsdSocket::GetLastError(),
                      "ConnectEx error #" + std::to_string(ECONNREFUSED));
        }
    }
}

TEST(BsdSocketTcp, ConnectExStoresNoRemoteButGetPeerAddrFindsIt) {
    BsdSocket listener(false);
    ASSERT_TRUE(listener.CreateTCPSocket(true, Loopback(0), 0, 0));
    BsdSocket socket(false);
    ASSERT_TRUE(socket.CreateSocketEx(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    ASSERT_TRUE(socket.ConnectEx(Loopback(listener.GetSelfPort())));
    // ConnectEx does not store the remote address, so the comparison fails until GetPeerAddr
    // fetches it.
    EXPECT_FALSE(socket == Loopback(listener.GetSelfPort()));
    EXPECT_NE(socket.GetSelfPort(), 0);

    std::string name;
    const SockAddr& peer = socket.GetPeerAddr(&name);
    EXPECT_EQ(peer.PortHostOrder(), listener.GetSelfPort());
    EXPECT_EQ(peer.IPAddrHostOrder(), INADDR_LOOPBACK);
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(socket == Loopback(listener.GetSelfPort())) << "the peer address is now stored";

    BsdSocket unconnected(false);
    sockaddr_in out{};
    ASSERT_TRUE(unconnected.CreateSocketEx(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    // A socket that is not connected has no peer, and the code 10057 ends up in the text.
    EXPECT_FALSE(unconnected.GetPeerAddr(&out, nullptr));
    EXPECT_EQ(BsdSocket::GetLastError(), "GetPeerAddr error #10057");
}

TEST(BsdSocketTcp, BindExAndListenExFailuresCloseTheSocket) {
    BsdSocket holder(false);
    ASSERT_TRUE(holder.CreateTCPSocket(true, Loopback(0), 0, 0));
    sockaddr_in taken = Loopback(holder.GetSelfPort());

    BsdSocket socket(false);
    ASSERT_TRUE(socket.CreateSocketEx(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    // Binding to a port in use fails with the system's errno number in the text and closes the
    // socket. That is why the next line can create on the same object again.
    EXPECT_FALSE(socket.BindEx(&taken));
    EXPECT_EQ(BsdSocket::GetLastError(), "BindEx error #" + std::to_string(EADDRINUSE));
    EXPECT_EQ(static_cast<BsdSocket::Handle>(socket), BsdSocket::kNoSocket);

    ASSERT_TRUE(socket.CreateSocketEx(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    // A listen failure closes the socket too.
    EXPECT_FALSE(socket.ListenEx(5)) << "a datagram socket cannot listen";
    EXPECT_EQ(BsdSocket::GetLastError().rfind("ListenEx error #", 0), 0u);
    EXPECT_EQ(static_cast<BsdSocket::Handle>(socket), BsdSocket::kNoSocket);
}

TEST(BsdSocketTransfer, SendAndReceiveByModeAndTimeOut) {
    struct Case {
        const char* what;
        int mode;
        uint32_t timeout;
        bool dataWaiting;
        int expected;
        const char* text;  // error text afterwards, null when it must not change
        double minSeconds;
        double maxSeconds;
    };
    // The timeout argument reads 1 as one second and 5000 as 5000 microseconds, as the time bounds
    // show. A timeout of 0 in mode 1 checks once and reports a timeout (-2). In mode 0, with no
    // data, the call returns 0 and leaves the text alone.
    const Case cases[] = {
        {"data, blocking, only check", 1, 0, true, kHelloLength, nullptr, 0, 5},
        {"data, non-blocking", 0, 0, true, kHelloLength, nullptr, 0, 5},
        {"silent, only check", 1, 0, false, -2, "Receive timeout error", 0, 0.5},
        {"silent, 5000 is microseconds", 1, 5000, false, -2, "Receive timeout error", 0.004, 1},
        {"silent, 1 is a second", 1, 1, false, -2, "Receive timeout error", 0.9, 10},
        {"silent, non-blocking would block", 0, 0, false, 0, nullptr, 0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TcpPair pair;
        ASSERT_TRUE(pair.Open()) << BsdSocket::GetLastError();
        ASSERT_TRUE(pair.server.ChangeMode(c.mode));
        ASSERT_TRUE(pair.client.ChangeMode(c.mode));
        if (c.dataWaiting) {
            ASSERT_EQ(pair.client.Send(kHello, kHelloLength, 0, 0), kHelloLength);
            // Let the bytes cross before a non-blocking receive looks.
            ASSERT_TRUE(WaitReadable(pair.server));
        }
        ErrorProbe::Mark();
        char buffer[64] = {};
        Stopwatch watch;
        // Only the Receive call is timed.
        EXPECT_EQ(pair.server.Receive(buffer, sizeof buffer, c.timeout, 0), c.expected);
        const double seconds = watch.Seconds();
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
        EXPECT_EQ(BsdSocket::GetLastError(), c.text != nullptr ? c.text : "marker error");
        if (c.expected > 0) {
            EXPECT_EQ(std::string(buffer, c.expected), kHello);
        }
        // A would-block leaves the code at 10035 without writing a text.
        if (c.mode == 0 && c.expected == 0) {
            EXPECT_EQ(BsdSocket::GetLastErrorCode(), 10035);
        }
    }
}

// Whether a thread of this process sleeps in the kernel ("S" in its stat line).
bool ThreadSleeps(pid_t tid) {
    // Reads the kernel's status line for one thread of this process. If it cannot be opened, the
    // answer is "not sleeping", and the wait loop then runs until its deadline.
    FILE* file = std::fopen(("/proc/self/task/" + std::to_string(tid) + "/stat").c_str(), "r");
    if (file == nullptr) {
        return false;
    }
    char line[512] = {};
    const size_t got = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    const char* end = std::strrchr(line, ')');  // the name may hold blanks
    // The state letter follows the last ')' after one blank.
    return got > 0 && end != nullptr && end[1] == ' ' && end[2] == 'S';
}

TEST(BsdSocketTransfer, ReceiveWithoutTimeLimitWaitsForData) {
    TcpPair pair;
    ASSERT_TRUE(pair.Open());
    std::promise<pid_t> receiverId;
    char buffer[16];
    // Receive runs on its own thread so it can block there. That thread posts its kernel thread id
    // first, so its state can be watched.
    auto received = std::async(std::launch::async, [&] {
        receiverId.set_value(static_cast<pid_t>(syscall(SYS_gettid)));
        return pair.server.Receive(buffer, sizeof buffer, BsdSocket::kNoTimeLimit, 0);
    });
    const pid_t tid = receiverId.get_future().get();
    // The data is sent only once the receiver sleeps in the kernel, in its wait for data.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // If the thread is never seen sleeping, the loop gives up after 30 seconds and the test
    // carries on.
    while (!ThreadSleeps(tid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    // Receive must not have returned before any data was sent.
    ASSERT_EQ(received.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    pair.client.Send(kHello, kHelloLength, 0, 0);
    // kNoTimeLimit waits until the data arrives and returns its length.
    EXPECT_EQ(received.get(), kHelloLength);
}

TEST(BsdSocketTransfer, PeerCloseAndReset) {
    struct Case {
        const char* what;
        int mode;
        bool reset;
        int expected;
        const char* text;  // null: the text must not change
    };
    // An orderly close returns -1 in both modes without a text. A reset is silent in non-blocking
    // mode (-1) but returns -3 with "Receive error #10054" when blocking.
    const Case cases[] = {
        {"orderly close, blocking", 1, false, -1, nullptr},
        {"orderly close, non-blocking", 0, false, -1, nullptr},
        {"reset, non-blocking", 0, true, -1, nullptr},
        {"reset, blocking", 1, true, -3, "Receive error #10054"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TcpPair pair;
        ASSERT_TRUE(pair.Open());
        if (c.reset) {
            ResetAndClose(pair.client);
        } else {
            ASSERT_TRUE(pair.client.Close());
        }
        // Waiting until the close or reset has arrived makes each case see the same peer state.
        ASSERT_TRUE(WaitReadable(pair.server));
        ASSERT_TRUE(pair.server.ChangeMode(c.mode));
        ErrorProbe::Mark();
        char buffer[16];
        EXPECT_EQ(pair.server.Receive(buffer, sizeof buffer, 5, 0), c.expected);
        EXPECT_EQ(BsdSocket::GetLastError(), c.text != nullptr ? c.text : "marker error");
    }
}

TEST(BsdSocketTransfer, WritingToAClosedPeerFailsWithoutASignal) {
    // A SIGPIPE would end this process; the library must never let one be raised.
    struct sigaction previous {};
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    // Default handling makes any SIGPIPE end the run, so a raised signal cannot go unnoticed. The
    // old handler is restored at the end.
    sigaction(SIGPIPE, &defaults, &previous);

    TcpPair pair;
    ASSERT_TRUE(pair.Open());
    ResetAndClose(pair.server);
    ASSERT_TRUE(WaitReadable(pair.client));
    std::vector<char> block(4096, 'x');
    int result = 0;
    // The first few 4 KiB sends may still succeed before the reset is seen, so sends repeat until
    // the first negative result, up to 100 tries.
    for (int i = 0; i < 100 && result >= 0; ++i) {
        result = pair.client.Send(block.data(), static_cast<int>(block.size()), 5, 0);
    }
    EXPECT_EQ(result, -3);
    EXPECT_EQ(BsdSocket::GetLastError().rfind("Send error #", 0), 0u) << BsdSocket::GetLastError();
    sigaction(SIGPIPE, &previous, nullptr);
}

TEST(BsdSocketTransfer, WriteStopsAtTheFirstSendThatMovesNothing) {
    struct Case {
        const char* what;
        int mode;
        bool peerGone;
    };
    const Case cases[] = {
        {"peer reset", 1, true},
        {"non-blocking and the buffers are full", 0, false},
    };
    // Far more than loopback buffers hold.
    auto big = std::make_shared<const std::vector<char>>(64 * 1024 * 1024, 'y');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto pair = std::make_shared<TcpPair>();
        ASSERT_TRUE(pair->Open());
        if (c.peerGone) {
            ResetAndClose(pair->server);
            ASSERT_TRUE(WaitReadable(pair->client));
        }
        ASSERT_TRUE(pair->client.ChangeMode(c.mode));
        // A write that keeps retrying would never return: it runs on a thread of its own, which
        // is left to itself (with what it uses) when it outlives a wait only a hang reaches.
        auto result = std::make_shared<std::promise<int>>();
        std::future<int> written = result->get_future();
        std::thread writer([pair, big, result] {
            result->set_value(pair->client.Write(big->data(), static_cast<int>(big->size()), 1));
        });
        // Sixty seconds is far longer than a write that stops needs, so only a hang reaches the
        // detach.
        if (written.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            writer.detach();
            FAIL() << "the write did not stop at a send that moved nothing";
        }
        writer.join();
        const int sent = written.get();
        // The write returned a partial count rather than retrying until everything was sent.
        EXPECT_GE(sent, 0);
        EXPECT_LT(sent, static_cast<int>(big->size()));
    }
    TcpPair pair;
    ASSERT_TRUE(pair.Open());
    // With a live peer and little data, Write moves all five bytes.
    EXPECT_EQ(pair.client.Write(kHello, kHelloLength, 1), kHelloLength);
    char buffer[16];
    EXPECT_EQ(pair.server.Receive(buffer, sizeof buffer, 5, 0), kHelloLength);
}

TEST(BsdSocketTransfer, BlockingSendTimesOutWhenThePeerDoesNotRead) {
    TcpPair pair;
    ASSERT_TRUE(pair.Open());
    // Small buffers fill quickly; the send time-out of the descriptor only keeps a faulty
    // readiness check from hanging the test.
    int size = 64 * 1024;
    ASSERT_TRUE(pair.client.SetSocketOption(SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&size),
                                            sizeof size));
    ASSERT_TRUE(pair.server.SetSocketOption(SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size),
                                            sizeof size));
    timeval guard{5, 0};
    ASSERT_TRUE(pair.client.SetSocketOption(SOL_SOCKET, SO_SNDTIMEO,
                                            reinterpret_cast<char*>(&guard), sizeof guard));
    std::vector<char> block(4096, 'z');
    int result = static_cast<int>(block.size());
    // Blocking sends with a timeout of 0 go on until buffers of 64 KiB fill. The first send that
    // cannot go must then report -2 with "Send timeout error". The 100000 tries far exceed what
    // the buffers hold.
    for (int i = 0; i < 100000 && result > 0; ++i) {
        result = pair.client.Send(block.data(), static_cast<int>(block.size()), 0, 0);
    }
    EXPECT_EQ(result, -2);
    EXPECT_EQ(BsdSocket::GetLastError(), "Send timeout error");
}

TEST(BsdSocketDatagram, SendToRouteAndReceiveFromSender) {
    UdpPair pair;
    ASSERT_TRUE(pair.Open());
    EXPECT_NE(pair.a.GetSelfPort(), 0);
    EXPECT_EQ(pair.a.GetLocalAddr().IPAddrHostOrder(), INADDR_LOOPBACK);

    // The route becomes the socket's stored remote. With that stored, SendDatagram given a null
    // address sends to it.
    pair.a.SetDatagramRoute(pair.AddressOfB());
    EXPECT_TRUE(pair.a == pair.AddressOfB());
    EXPECT_EQ(pair.a.SendDatagram(kHello, kHelloLength, nullptr, 5, 0), kHelloLength);

    sockaddr_in from{};
    char buffer[32] = {};
    EXPECT_EQ(
        pair.b.ReceiveDatagram(buffer, sizeof buffer, reinterpret_cast<sockaddr*>(&from), 5, 0),
        kHelloLength);
    EXPECT_EQ(std::string(buffer, kHelloLength), kHello);
    // from holds the sender's port in network order.
    EXPECT_EQ(ntohs(from.sin_port), pair.a.GetSelfPort());

    const sockaddr_in back = pair.AddressOfA();
    // An explicit address is used for this send, and the datagram arrives through plain Receive.
    EXPECT_EQ(pair.b.SendDatagram(kHello, 3, reinterpret_cast<const sockaddr*>(&back), 5, 0), 3);
    EXPECT_EQ(pair.a.Receive(buffer, sizeof buffer, 5, 0), 3);
}

TEST(BsdSocketDatagram, OversizedDatagram) {
    struct Case {
        const char* what;
        bool datagramCall;
        int flags;
        int expected;
        const char* text;  // null: unchanged
    };
    // A 20-byte datagram read into 10 bytes comes back truncated to 10 and sets the code 10040
    // with no text. With MSG_PEEK, the same read returns -3 and writes the text.
    const Case cases[] = {
        {"ReceiveDatagram", true, 0, 10, nullptr},
        {"Receive", false, 0, 10, nullptr},
        {"ReceiveDatagram peeking", true, MSG_PEEK, -3, "ReceiveDatagram error #10040"},
        {"Receive peeking", false, MSG_PEEK, -3, "Receive error #10040"},
    };
    const std::string payload = "0123456789abcdefghij";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UdpPair pair;
        ASSERT_TRUE(pair.Open());
        const sockaddr_in to = pair.AddressOfB();
        ASSERT_EQ(pair.a.SendDatagram(payload.data(), static_cast<int>(payload.size()),
                                      reinterpret_cast<const sockaddr*>(&to), 5, 0),
                  static_cast<int>(payload.size()));
        ErrorProbe::Mark();
        char buffer[10];
        const int result = c.datagramCall
                               ? pair.b.ReceiveDatagram(buffer, sizeof buffer, nullptr, 5, c.flags)
                               : pair.b.Receive(buffer, sizeof buffer, 5, c.flags);
        EXPECT_EQ(result, c.expected);
        // Every case sets the code 10040, whether or not it writes a text.
        EXPECT_EQ(BsdSocket::GetLastErrorCode(), 10040);
        EXPECT_EQ(BsdSocket::GetLastError(), c.text != nullptr ? c.text : "marker error");
        if (result > 0) {
            EXPECT_EQ(std::string(buffer, sizeof buffer), payload.substr(0, sizeof buffer));
        }
    }
}

TEST(BsdSocketDatagram, UdpBindConflictClosesTheSocket) {
    BsdSocket first(false);
    sockaddr_in at = Loopback(0);
    ASSERT_TRUE(first.CreateUDPSocket(&at));
    sockaddr_in same = Loopback(first.GetSelfPort());
    BsdSocket second(false);
    EXPECT_FALSE(second.CreateUDPSocket(&same));
    EXPECT_EQ(BsdSocket::GetLastError(), "Bind error #" + std::to_string(EADDRINUSE));
    EXPECT_EQ(static_cast<BsdSocket::Handle>(second), BsdSocket::kNoSocket);
}

TEST(BsdSocketOptions, SetAndGet) {
    struct Case {
        const char* what;
        int level;
        int name;
        int value;
        int nativeLevel;
        int nativeName;
    };
    // Level 0xFFFF with names 8 and 4 reach the system as SOL_SOCKET with SO_KEEPALIVE and
    // SO_REUSEADDR, as the native getsockopt read confirms.
    const Case cases[] = {
        {"keep-alive", SOL_SOCKET, SO_KEEPALIVE, 1, SOL_SOCKET, SO_KEEPALIVE},
        {"keep-alive, other numbering", 0xFFFF, 8, 1, SOL_SOCKET, SO_KEEPALIVE},
        {"reuse address, other numbering", 0xFFFF, 4, 1, SOL_SOCKET, SO_REUSEADDR},
        {"no delay", IPPROTO_TCP, TCP_NODELAY, 1, IPPROTO_TCP, TCP_NODELAY},
        {"keep-alive off", SOL_SOCKET, SO_KEEPALIVE, 0, SOL_SOCKET, SO_KEEPALIVE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BsdSocket socket(false);
        ASSERT_TRUE(socket.CreateSocketEx(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        int value = c.value;
        EXPECT_TRUE(
            socket.SetSocketOption(c.level, c.name, reinterpret_cast<char*>(&value), sizeof value));
        int readBack = -1;
        EXPECT_TRUE(socket.GetSocketOption(c.level, c.name, reinterpret_cast<char*>(&readBack),
                                           sizeof readBack));
        // The values are compared as booleans, because an option may read back as a nonzero value
        // other than 1.
        EXPECT_EQ(readBack != 0, c.value != 0);
        int native = -1;
        socklen_t length = sizeof native;
        ASSERT_EQ(getsockopt(Fd(socket), c.nativeLevel, c.nativeName, &native, &length), 0);
        EXPECT_EQ(native != 0, c.value != 0);
    }
    BsdSocket socket(false);
    ASSERT_TRUE(socket.CreateSocketEx(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    int value = 1;
    ErrorProbe::Mark();
    // An unknown name and a negative level both fail, yet leave the marker text in place.
    EXPECT_FALSE(socket.SetSocketOption(0xFFFF, 0x7777, reinterpret_cast<char*>(&value), 4));
    EXPECT_FALSE(socket.SetSocketOption(-5, 1, reinterpret_cast<char*>(&value), 4));
    EXPECT_EQ(BsdSocket::GetLastError(), "marker error") << "option failures set no text";
}

}  // namespace bsd_socket_test
