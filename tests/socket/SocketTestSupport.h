#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "socket/BsdSocket.h"

namespace sockettest {

// An IPv4 address in network order.
inline uint32_t Net(const char* dotted) {
    return inet_addr(dotted);
}

inline sockaddr_in Loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

inline int Fd(const BsdSocket& socket) {
    return static_cast<int>(static_cast<BsdSocket::Handle>(socket));
}

// Waits (bounded) until the socket has something to read.
inline bool WaitReadable(const BsdSocket& socket, int milliseconds = 10000) {
    pollfd entry{Fd(socket), POLLIN, 0};
    return poll(&entry, 1, milliseconds) == 1;
}

// A connected loopback TCP pair: client and the server side accepted by listener.
struct TcpPair {
    BsdSocket listener{false};
    BsdSocket client{false};
    BsdSocket server{false};

    bool Open() {
        if (!listener.CreateTCPSocket(true, Loopback(0), 0, 0)) {
            return false;
        }
        if (!client.CreateTCPSocket(false, Loopback(listener.GetSelfPort()), 0, 0)) {
            return false;
        }
        return listener.Accept(server) == 1;
    }
};

// Two UDP sockets on loopback, each bound to a port the system chose.
struct UdpPair {
    BsdSocket a{false};
    BsdSocket b{false};

    bool Open() {
        sockaddr_in any = Loopback(0);
        sockaddr_in other = Loopback(0);
        return a.CreateUDPSocket(&any) && b.CreateUDPSocket(&other);
    }
    sockaddr_in AddressOfB() const { return Loopback(b.GetSelfPort()); }
    sockaddr_in AddressOfA() const { return Loopback(a.GetSelfPort()); }
};

// Makes the peer's next read or write fail with a reset instead of an orderly end.
inline void ResetAndClose(BsdSocket& socket) {
    linger abort{1, 0};
    ASSERT_TRUE(socket.SetSocketOption(SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&abort),
                                       sizeof abort));
    ASSERT_TRUE(socket.Close());
}

class Stopwatch {
public:
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Exposes the protected error-state operations.
class ErrorProbe : public BsdSocket {
public:
    using BsdSocket::Error;
    using BsdSocket::FormatErrorMessage;
    ErrorProbe() : BsdSocket(false) {}

    // Puts a known text in place, so a test can tell whether an operation changed it.
    static void Mark(const char* context = "marker") {
        BsdSocket::mLastErrCode = 0;
        ErrorProbe().FormatErrorMessage(context, false);
    }
};

}  // namespace sockettest
