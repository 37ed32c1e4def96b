/*
 * Serves a raw phase on the link's socket: WaitFor polls it beside the wake-up socket until it is
 * ready, the deadline passes or the link must stop, and Receive marks any bytes as heard.
 */
#include "link/LinkPhaseSocket.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

RawPhaseSocket::WaitResult LinkPhaseSocket::WaitFor(short events, Clock::TimePoint deadline) {
    for (;;) {
        pollfd entries[2];
        nfds_t count = 0;
        entries[count++] = pollfd{handle_, events, 0};
        if (wake_.Handle() >= 0) {
            entries[count++] = pollfd{wake_.Handle(), POLLIN, 0};
        }
        const int ready = poll(entries, count, wake_.PollTimeout(clock_, deadline));
        if (ready < 0 && errno != EINTR) {
            return WaitResult::Stopped;
        }
        if (ready > 0 && count > 1 && entries[1].revents != 0) {
            wake_.Drain();
        }
        // Checked after every wake and before readiness, so a stop, cancel or disconnect ends the
        // wait even when the socket is ready too.
        if (!running_.load() || life_.IsCancelled() || life_.State() == LinkState::Closing) {
            return WaitResult::Stopped;
        }
        if (ready > 0 && entries[0].revents != 0) {
            return WaitResult::Ready;
        }
        // The deadline is judged on the link's clock, so an early wake by EINTR or the wake-up
        // socket loops for the time left.
        if (clock_.Now() >= deadline) {
            return WaitResult::TimedOut;
        }
    }
}

long LinkPhaseSocket::Receive(char* into, size_t size) {
    const long received = recv(handle_, into, size, 0);
    if (received > 0) {
        life_.Heard(clock_.Now());
    }
    return received;
}

long LinkPhaseSocket::Peek(char* into, size_t size) {
    return recv(handle_, into, size, MSG_PEEK);
}

long LinkPhaseSocket::Send(const char* data, size_t size) {
    return send(handle_, data, size, MSG_NOSIGNAL);
}
