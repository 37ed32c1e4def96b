// The link's side of a raw file phase: the request document flushed before it, the socket the
// phase waits on, and what its end means for the link.
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "base/WriteLog.h"
#include "calls/ExtCCManager.h"
#include "calls/LinkTrace.h"

// Polls the socket for the asked events, and the wake handle too when there is one. It loops until
// it can give a result. Each pass checks for a stop after reading away wakeups and before it looks
// at readiness, so a stop or a closing link gives Stopped even when the socket is ready.
RawPhaseSocket::WaitResult ExtCCManager::WaitFor(short events, Clock::TimePoint deadline) {
    for (;;) {
        pollfd entries[2];
        nfds_t count = 0;
        entries[count++] = pollfd{Handle(), events, 0};
        if (wakeHandle_ >= 0) {
            entries[count++] = pollfd{wakeHandle_, POLLIN, 0};
        }
        const int ready = poll(entries, count, PollTimeout(deadline));
        // A poll failure other than an interrupted call ends the wait as stopped. An interrupt
        // falls through the checks below and polls again.
        if (ready < 0 && errno != EINTR) {
            return WaitResult::Stopped;
        }
        // The wake handle's pending signals are read away; otherwise the next poll would return at
        // once for the same wakeup.
        if (ready > 0 && count > 1 && entries[1].revents != 0) {
            DrainWakeups();
        }
        if (!running_.load() || life_.IsCancelled() || life_.State() == LinkState::Closing) {
            return WaitResult::Stopped;
        }
        if (ready > 0 && entries[0].revents != 0) {
            return WaitResult::Ready;
        }
        // A pass that ends with nothing ready before the deadline, after an interrupt or a wakeup,
        // polls again.
        if (clock_.Now() >= deadline) {
            return WaitResult::TimedOut;
        }
    }
}

// Only bytes actually read count as hearing from the exchange. An orderly close (0) or an error
// (-1) leaves the last-heard time as it was.
long ExtCCManager::Receive(char* into, size_t size) {
    const long received = recv(Handle(), into, size, 0);
    if (received > 0) {
        life_.Heard(clock_.Now());
    }
    return received;
}

// Reads without taking the bytes off the socket and without marking the exchange as heard.
long ExtCCManager::Peek(char* into, size_t size) {
    return recv(Handle(), into, size, MSG_PEEK);
}

// With MSG_NOSIGNAL, a send on a socket the peer has closed returns an error instead of raising
// SIGPIPE.
long ExtCCManager::Send(const char* data, size_t size) {
    return send(Handle(), data, size, MSG_NOSIGNAL);
}

RawFilePhase::Outcome ExtCCManager::FlushBeforePhase() {
    // The request document must be on the wire whole before raw bytes follow it.
    while (HasOutput() && !life_.IsLost()) {
        Flush();
        if (HasOutput() && !life_.IsLost()) {
            // Each wait gets a fresh deadline of the request timeout in seconds, a negative
            // setting counting as 0. A timeout becomes OutOfStep and a stop becomes Stopped.
            const auto wait =
                WaitFor(out_.WaitsFor(),
                        clock_.Now() + std::chrono::seconds(std::max(requestTimeout_.load(), 0)));
            if (wait != WaitResult::Ready) {
                return wait == WaitResult::Stopped ? RawFilePhase::Outcome::Stopped
                                                   : RawFilePhase::Outcome::OutOfStep;
            }
        }
    }
    return life_.IsLost() ? RawFilePhase::Outcome::SocketEnded : RawFilePhase::Outcome::Moved;
}

// The phase runs only when the flush moved the whole request. The outcome of whichever step ran
// last decides the result: only Moved returns true, and every other outcome writes the failure
// trace with the file length.
bool ExtCCManager::RunPhase(RawFilePhase::Kind kind, FileHandle file, int64_t length) {
    RawFilePhase::Outcome outcome = FlushBeforePhase();
    if (outcome == RawFilePhase::Outcome::Moved) {
        RawFilePhase phase(kind, std::move(file), length, requestTimeout_.load(), clock_, *this);
        outcome = phase.Run();
    }
    switch (outcome) {
        case RawFilePhase::Outcome::Moved:
            return true;
        case RawFilePhase::Outcome::OutOfStep:
            // The exchange stopped in the middle of the phase: what it sends next may be raw
            // bytes or a document, so the link cannot go on.
            WriteLog("[CC] The file phase stalled; the link to %s is ended", host_.c_str());
            life_.Lose(FailureType::Timeout);
            break;
        case RawFilePhase::Outcome::SocketEnded:
            life_.Lose(FailureType::ClosedRemotely);
            break;
        // These leave the link's state as it is; only the trace below records them.
        case RawFilePhase::Outcome::NotStarted:
        case RawFilePhase::Outcome::FileFailed:
        case RawFilePhase::Outcome::Stopped:
            break;
    }
    LinkTrace("%s Failed: %lld bytes\n", kind == RawFilePhase::Kind::Upload ? "Upload" : "Download",
              static_cast<long long>(length));
    return false;
}

bool ExtCCManager::UploadFile(FileHandle file, int64_t length) {
    return RunPhase(RawFilePhase::Kind::Upload, std::move(file), length);
}

bool ExtCCManager::DownloadFile(FileHandle file, int64_t length) {
    return RunPhase(RawFilePhase::Kind::Download, std::move(file), length);
}
