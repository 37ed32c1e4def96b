/*
 * Gives the poll loop a handle that other threads can make readable. The constructor binds a
 * non-blocking UDP socket to a loopback port the system picks and connects it to that same port.
 * Wake sends one byte and Drain reads the bytes back. PollTimeout turns the next deadline into
 * poll's millisecond argument, capped at kFallbackMs when no socket could be made.
 */
#include "link/WakeSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>

#include "link/LinkTrace.h"

WakeSocket::WakeSocket() {
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which is read back below so the socket can connect
    // to itself.
    loopback.sin_port = 0;
    if (socket_.CreateUDPSocket(&loopback) && socket_.ChangeMode(BsdSocket::kModeNonBlocking)) {
        loopback.sin_port = htons(socket_.GetSelfPort());
        const int handle = static_cast<int>(static_cast<BsdSocket::Handle>(socket_));
        // Connected to itself: every byte sent on it arrives on it.
        if (connect(handle, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback) == 0) {
            handle_ = handle;
        }
    }
    if (handle_ < 0) {
        LinkTrace("ExtCC: no wake-up socket; the network thread looks at its queue every 100 ms\n");
    }
}

void WakeSocket::Wake() {
    if (handle_ >= 0) {
        const char byte = 0;
        // A full socket buffer means wake-ups are already waiting; nothing is lost.
        send(handle_, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
}

void WakeSocket::Drain() {
    if (handle_ < 0) {
        return;
    }
    char bytes[64];
    // At most 1024 reads of 64 bytes each, so a thread that keeps waking cannot hold the loop
    // here. Bytes left over make the next poll return at once.
    for (int i = 0; i < 1024; ++i) {
        if (recv(handle_, bytes, sizeof bytes, MSG_DONTWAIT) <= 0) {
            break;
        }
    }
}

int WakeSocket::PollTimeout(const Clock& clock, Clock::TimePoint deadline) const {
    int limit = -1;
    if (deadline != Clock::TimePoint::max()) {
        const Clock::TimePoint wakeAt = clock.WakeAt(deadline);
        if (wakeAt != Clock::TimePoint::max()) {
            const auto left = wakeAt - std::chrono::steady_clock::now();
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            // Rounding up keeps the poll from returning before the deadline: 2.3 ms left waits 3
            // ms, and a passed deadline waits 0. The wait is capped at one day.
            limit = static_cast<int>(std::clamp<decltype(ms)>(ms, 0, 24 * 3600 * 1000));
        }
    }
    if (handle_ < 0 && (limit < 0 || limit > kFallbackMs)) {
        limit = kFallbackMs;
    }
    return limit;
}
