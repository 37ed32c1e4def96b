/*
 * Turns system and resolver errors into the library's codes and keeps the last one per thread. It
 * also offers a scope that keeps BsdSocket's start-up count raised, and a wait on a descriptor
 * under the library's time-out rule. RecordErrno is the step that maps errno and stores the
 * result; WaitReady uses it when its own wait fails.
 */
#include "socket/SocketErrors.h"

#include <netdb.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "socket/BsdSocket.h"

namespace qvsock {

namespace {
// Because this is thread_local, each thread reads only the codes its own calls set.
thread_local int tLastSocketError = 0;
}

int MapErrno(int errnoValue) {
    switch (errnoValue) {
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
        case EINPROGRESS:  // a non-blocking connect that has not finished yet
            return kErrWouldBlock;
        case EINTR:
            return kErrInterrupted;
        case EMSGSIZE:
            return kErrMessageSize;
        case ENETDOWN:
            return kErrNetworkDown;
        case ENETRESET:
            return kErrNetworkReset;
        case ECONNABORTED:
            return kErrConnectionAborted;
        case ECONNRESET:
            return kErrConnectionReset;
        case ENOTCONN:
            return kErrNotConnected;
        case ETIMEDOUT:
            return kErrTimedOut;
        default:
            return errnoValue;
    }
}

int MapResolverError(int gaiResult, int savedErrno) {
    switch (gaiResult) {
        case 0:
            return 0;
        case EAI_NONAME:
            return kErrHostNotFound;
        case EAI_AGAIN:
            return kErrTryAgain;
        case EAI_FAIL:
            return kErrNoRecovery;
#ifdef EAI_NODATA
        case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
        case EAI_ADDRFAMILY:  // the name exists but has no IPv4 address
#endif
            return kErrNoData;
        case EAI_SYSTEM:
            // EAI_SYSTEM carries its cause in errno, which is why the caller passes the errno
            // saved right after its call.
            return MapErrno(savedErrno);
        default:
            return gaiResult;
    }
}

void SetThreadSocketError(int code) {
    tLastSocketError = code;
}

int ThreadSocketError() {
    return tLastSocketError;
}

int RecordErrno() {
    tLastSocketError = MapErrno(errno);
    return tLastSocketError;
}

StartupScope::StartupScope() {
    // The count is raised for the life of the scope and lowered again on every way out of it,
    // exceptions included.
    ++BsdSocket::mObjCounter;
}

StartupScope::~StartupScope() {
    --BsdSocket::mObjCounter;
}

int WaitReady(int fd, bool forWrite, uint32_t timeout) {
    using Clock = std::chrono::steady_clock;
    constexpr uint32_t kNoLimit = 0xFFFFFFFFu;
    constexpr uint32_t kLastSeconds = 3600;

    pollfd entry{};
    entry.fd = fd;
    entry.events = forWrite ? POLLOUT : POLLIN;

    const bool limited = timeout != kNoLimit;
    // Values up to 3600 are seconds and values above it are microseconds: 5 waits 5 s, while 5000
    // waits 5 ms.
    const auto span =
        timeout <= kLastSeconds
            ? std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(timeout))
            : std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(timeout));
    // The deadline is fixed once, so a wait cut short by EINTR resumes with only the time that is
    // left. The no-limit value still computes a span, but ppoll then gets a null time-out.
    const auto deadline = Clock::now() + span;
    for (;;) {
        timespec limit{};
        if (limited) {
            // The remaining time is clamped at zero, so a deadline already past makes ppoll check
            // only once.
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::max(deadline - Clock::now(), Clock::duration::zero()));
            limit.tv_sec = static_cast<time_t>(left.count() / 1000000000);
            limit.tv_nsec = static_cast<long>(left.count() % 1000000000);
        }
        // A null signal mask leaves the thread's mask as it is, so this works like poll with a
        // nanosecond time-out.
        const int result = ppoll(&entry, 1, limited ? &limit : nullptr, nullptr);
        if (result > 0) {
            return 1;
        }
        if (result == 0) {
            return 0;
        }
        if (errno != EINTR) {
            RecordErrno();
            return -1;
        }
    }
}

}  // namespace qvsock
