#pragma once

// Library-internal: the error codes the socket library reports, and the per-thread "last socket
// error" that operations read when they fetch the system's code. Not installed, not exported.

#include <chrono>
#include <cstdint>

namespace qvsock {

// The codes callers of this library branch on and read in error texts. The system's errno values
// that mean the same are reported under these numbers; every other errno passes through as is.
enum SocketErrorCode : int {
    kErrInterrupted = 10004,
    kErrWouldBlock = 10035,
    kErrMessageSize = 10040,
    kErrNetworkDown = 10050,
    kErrNetworkReset = 10052,
    kErrConnectionAborted = 10053,
    kErrConnectionReset = 10054,
    kErrNotConnected = 10057,
    kErrTimedOut = 10060,
    kErrHostNotFound = 11001,
    kErrTryAgain = 11002,
    kErrNoRecovery = 11003,
    kErrNoData = 11004,
};

int MapErrno(int errnoValue);
// A getaddrinfo/getnameinfo result; savedErrno is errno right after the call (for EAI_SYSTEM).
int MapResolverError(int gaiResult, int savedErrno);

// The calling thread's last socket error, as the system would report it for the latest failed
// call. Every public operation starts from 0, so a failure that did not come from a system call
// carries no code.
void SetThreadSocketError(int code);
int ThreadSocketError();
// Records errno (mapped) as the thread's last socket error and returns the mapped code.
int RecordErrno();

// Keeps the library's start-up count raised for one scope (the static operations that work
// without a socket object).
class StartupScope {
public:
    StartupScope();
    ~StartupScope();
    StartupScope(const StartupScope&) = delete;
    StartupScope& operator=(const StartupScope&) = delete;
};

// Waits until fd is readable (or writable) under the library's time-out rule: 0 to 3600 are
// seconds (0 only checks), 3601 to 4294967294 are microseconds, 4294967295 has no limit.
// Returns 1 when ready, 0 on time-out, -1 when the wait itself failed. Interrupted waits resume
// with the time that is left.
int WaitReady(int fd, bool forWrite, uint32_t timeout);

}  // namespace qvsock
