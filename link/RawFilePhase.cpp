#include "link/RawFilePhase.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

bool WouldBlock(int code) {
    return code == EAGAIN || code == EWOULDBLOCK || code == EINTR;
}

}  // namespace

RawFilePhase::RawFilePhase(Kind kind, FileHandle file, int64_t length, int requestTimeout,
                           Clock& clock, RawPhaseSocket& socket)
    : kind_(kind),
      file_(std::move(file)),
      length_(length),
      requestTimeout_(std::max(requestTimeout, 1)),
      clock_(clock),
      socket_(socket) {}

Clock::Duration RawFilePhase::DownloadBound(int64_t length) {
    const int64_t seconds = std::max<int64_t>(length, 0) / kLeastBytesPerSecond + kAllowanceSeconds;
    return std::chrono::seconds(seconds);
}

int RawFilePhase::StallSeconds() const {
    return std::min(kStallSeconds, requestTimeout_);
}

Clock::TimePoint RawFilePhase::After(int seconds) const {
    return clock_.Now() + std::chrono::seconds(seconds);
}

RawFilePhase::Outcome RawFilePhase::Failed(RawPhaseSocket::WaitResult wait) const {
    if (wait == RawPhaseSocket::WaitResult::Stopped) {
        return Outcome::Stopped;
    }
    // A start that never comes leaves the link in step: the request waits for its answer as any
    // other. Once the phase has begun, what the exchange sends next may be raw bytes or a
    // document.
    return step_ == Step::AwaitingStart ? Outcome::NotStarted : Outcome::OutOfStep;
}

RawFilePhase::Outcome RawFilePhase::Run() {
    const Outcome outcome = kind_ == Kind::Upload ? Upload() : Download();
    step_ = Step::Ended;
    file_.reset();
    return outcome;
}

RawFilePhase::Outcome RawFilePhase::ReceiveSignal(Signal& signal, Clock::TimePoint deadline) {
    std::memset(signal, 0, sizeof signal);
    for (;;) {
        const RawPhaseSocket::WaitResult wait = socket_.WaitFor(POLLIN, deadline);
        if (wait != RawPhaseSocket::WaitResult::Ready) {
            return Failed(wait);
        }
        const long peeked = socket_.Peek(signal, kSignalSize);
        if (peeked > 0) {
            const void* document = std::memchr(signal, '<', static_cast<size_t>(peeked));
            const long length =
                document != nullptr ? static_cast<const char*>(document) - signal : peeked;
            std::memset(signal + length, 0, sizeof signal - static_cast<size_t>(length));
            if (length == 0 || socket_.Receive(signal, static_cast<size_t>(length)) == length) {
                return Outcome::Moved;
            }
            return Outcome::SocketEnded;
        }
        if (peeked < 0 && WouldBlock(errno)) {
            continue;
        }
        return Outcome::SocketEnded;
    }
}

RawFilePhase::Outcome RawFilePhase::SendAll(const char* data, size_t length) {
    size_t sent = 0;
    while (sent < length) {
        const long result = socket_.Send(data + sent, length - sent);
        if (result > 0) {
            sent += static_cast<size_t>(result);
            continue;
        }
        if (result < 0 && WouldBlock(errno)) {
            const auto wait = socket_.WaitFor(POLLOUT, After(StallSeconds()));
            if (wait != RawPhaseSocket::WaitResult::Ready) {
                return Failed(wait);
            }
            continue;
        }
        return Outcome::SocketEnded;
    }
    return Outcome::Moved;
}

RawFilePhase::Outcome RawFilePhase::ReceiveStart() {
    // The exchange may take its time to begin, as it may to answer.
    Signal signal;
    const Outcome outcome = ReceiveSignal(signal, After(requestTimeout_));
    if (outcome != Outcome::Moved) {
        return outcome;
    }
    if (std::strcmp(signal, "OK") != 0) {
        return Outcome::NotStarted;
    }
    step_ = Step::Moving;
    return Outcome::Moved;
}

RawFilePhase::Outcome RawFilePhase::Upload() {
    Outcome outcome = ReceiveStart();
    if (outcome != Outcome::Moved) {
        return outcome;
    }
    Signal signal;
    char block[kBlockSize];
    for (int64_t left = length_; left > 0;) {
        const size_t size = static_cast<size_t>(std::min<int64_t>(left, kBlockSize));
        const size_t read = std::fread(block, 1, size, file_.get());
        if (read == 0) {
            return Outcome::FileFailed;
        }
        outcome = SendAll(block, read);
        if (outcome == Outcome::Moved) {
            // The exchange stores the block before it answers, and may take as long as it
            // takes to answer a request.
            outcome = ReceiveSignal(signal, After(requestTimeout_));
        }
        if (outcome != Outcome::Moved) {
            return outcome;
        }
        if (signal[0] == '\0') {
            // The exchange answered in the middle of the file.
            return Outcome::OutOfStep;
        }
        left -= static_cast<int64_t>(read);
    }
    return Outcome::Moved;
}

RawFilePhase::Outcome RawFilePhase::ExpectAnswer() {
    // An exchange that announced fewer bytes than it sends goes on with raw bytes where its
    // answer belongs; read as a document they would hide the answer behind them, and the request
    // would wait out its time as though the exchange had sent nothing. The answer itself is left
    // on the socket for the link; one that is slow to come is the request's to wait for.
    const auto wait = socket_.WaitFor(POLLIN, After(StallSeconds()));
    if (wait == RawPhaseSocket::WaitResult::Stopped) {
        return Outcome::Stopped;
    }
    if (wait != RawPhaseSocket::WaitResult::Ready) {
        return Outcome::Moved;
    }
    // A close or a failed read is the link's to find, as after any phase.
    char next = 0;
    return socket_.Peek(&next, 1) == 1 && next != '<' ? Outcome::Overrun : Outcome::Moved;
}

RawFilePhase::Outcome RawFilePhase::Download() {
    Outcome outcome = ReceiveStart();
    if (outcome != Outcome::Moved) {
        return outcome;
    }
    const Clock::TimePoint bound = clock_.Now() + DownloadBound(length_);
    outcome = SendAll("READY", 5);
    if (outcome != Outcome::Moved) {
        return outcome;
    }
    bool written = true;
    char block[kBlockSize];
    for (int64_t left = length_; left > 0;) {
        // Each wait is for the next byte, and none beyond the download's own bound. Nothing
        // after a stall is taken for the file.
        const auto wait = socket_.WaitFor(POLLIN, std::min(After(StallSeconds()), bound));
        if (wait != RawPhaseSocket::WaitResult::Ready) {
            return Failed(wait);
        }
        const size_t size = static_cast<size_t>(std::min<int64_t>(left, kBlockSize));
        const long received = socket_.Receive(block, size);
        if (received < 0 && WouldBlock(errno)) {
            continue;
        }
        if (received <= 0) {
            return Outcome::SocketEnded;
        }
        outcome = SendAll("OK", 2);
        if (outcome != Outcome::Moved) {
            return outcome;
        }
        // A failed write still takes the rest of the file off the link, which stays in step.
        if (written && std::fwrite(block, 1, static_cast<size_t>(received), file_.get()) !=
                           static_cast<size_t>(received)) {
            written = false;
            fileError_ = errno;
        }
        left -= received;
    }
    outcome = ExpectAnswer();
    if (outcome != Outcome::Moved) {
        return outcome;
    }
    // The caller puts the file in place of the old one only when it is whole on the disk.
    if (written && (std::fflush(file_.get()) != 0 || fsync(fileno(file_.get())) != 0)) {
        written = false;
        fileError_ = errno;
    }
    return written ? Outcome::Moved : Outcome::FileFailed;
}
