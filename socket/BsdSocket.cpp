/*
 * Wraps one IPv4 descriptor per BsdSocket object over the BSD socket calls, and keeps a
 * process-wide error text and code that failure paths write through ErrorWithCode under
 * gErrorMutex. A socket is made by CreateNative, optionally bound by BindNative, then listens or
 * connects, after which FillLocalAddressAfterConnect fills a zero local address or port; creation,
 * binding, listening and blocking connects close the descriptor again when they fail. Every send
 * and receive first passes CheckTransfer, which in blocking mode also waits for readiness, then
 * repeats the system call while a signal interrupts it. Static helpers resolve names, list the
 * host's interface addresses and probe for a free port without an object.
 */
#include "socket/BsdSocket.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "socket/SocketErrors.h"

using qvsock::MapResolverError;
using qvsock::RecordErrno;
using qvsock::SetThreadSocketError;
using qvsock::StartupScope;
using qvsock::ThreadSocketError;

// Written both through the error functions and directly by Accept, ConnectEx and the transfers, so
// it can hold a would-block code while the text stays unchanged.
std::atomic<int> BsdSocket::mLastErrCode{0};
// Raised by the constructor and lowered by the destructor.
std::atomic<int> BsdSocket::mObjCounter{0};
std::atomic<bool> BsdSocket::mShowErrors{true};
// Read and written only under gErrorMutex; FormatLocked compares each new text with it, so a
// repeated identical failure is neither stored again nor shown twice.
std::string BsdSocket::mSockErrorMessage = "No errors.";

namespace {

// Guards the error text and keeps the code written with it; also keeps two threads' lines on the
// standard error stream apart.
std::mutex gErrorMutex;

// Used only by CreateTCPSocket's server path; ListenEx takes its backlog from the caller.
constexpr int kServerBacklog = 5;
// Every bind, connect and sendto here is given this length, so addresses are always handled as
// IPv4.
constexpr socklen_t kInetLength = sizeof(sockaddr_in);
// Counts the terminator: gethostname gets one byte less, so the zeroed last byte ends the text
// even when a long name is cut.
constexpr int kHostNameSize = 128;

// Callers written against the other socket numbering pass SOL_SOCKET as 0xFFFF with its option
// names. Only options whose value is a plain int are translated; the rest differ in layout too.
constexpr int kForeignSolSocket = 0xFFFF;

// Native levels pass untouched with true; for the foreign level both level and name are rewritten
// in place, and a foreign name missing from the table gives false, which the option calls turn
// into ENOPROTOOPT.
bool TranslateOption(int& level, int& name) {
    if (level != kForeignSolSocket) {
        return true;
    }
    struct Pair {
        int foreign;
        int native;
    };
    static constexpr Pair kOptions[] = {
        {0x0001, SO_DEBUG},     {0x0002, SO_ACCEPTCONN}, {0x0004, SO_REUSEADDR},
        {0x0008, SO_KEEPALIVE}, {0x0010, SO_DONTROUTE},  {0x0020, SO_BROADCAST},
        {0x0100, SO_OOBINLINE}, {0x1001, SO_SNDBUF},     {0x1002, SO_RCVBUF},
        {0x1003, SO_SNDLOWAT},  {0x1004, SO_RCVLOWAT},   {0x1007, SO_ERROR},
        {0x1008, SO_TYPE},
    };
    // The first entry whose foreign number matches wins; for example level 0xFFFF with name 0x0004
    // becomes SOL_SOCKET with SO_REUSEADDR.
    for (const auto& option : kOptions) {
        if (option.foreign == name) {
            level = SOL_SOCKET;
            name = option.native;
            return true;
        }
    }
    return false;
}

// Gives empty text when gethostname fails and, unlike GetLocalHost, sets no error state.
std::string LocalHostName() {
    char name[kHostNameSize] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

// The codes ReceiveFrom treats as a lost connection: in non-blocking mode they give -1, as a
// closed peer does, instead of -3.
bool IsBrokenConnection(int code) {
    switch (code) {
        case qvsock::kErrNetworkDown:
        case qvsock::kErrNetworkReset:
        case qvsock::kErrConnectionAborted:
        case qvsock::kErrConnectionReset:
        case qvsock::kErrNotConnected:
        case qvsock::kErrTimedOut:
            return true;
        default:
            return false;
    }
}

// A blocking connect interrupted by a signal goes on in the background; wait for its outcome
// rather than report the interruption. Leaves errno set on failure.
int FinishInterruptedConnect(int fd) {
    // Writability with no time limit marks the end of the background connect, whether it succeeded
    // or not.
    if (qvsock::WaitReady(fd, true, BsdSocket::kNoTimeLimit) < 0) {
        return -1;
    }
    int pending = 0;
    socklen_t length = sizeof pending;
    // SO_ERROR holds the connect's own outcome, 0 when it succeeded.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &length) != 0) {
        return -1;
    }
    if (pending != 0) {
        // Copying the pending code into errno lets the caller's RecordErrno report the real
        // connect failure, such as a refused connection, rather than the interruption.
        errno = pending;
        return -1;
    }
    return 0;
}

// Only a blocking connect is followed through after EINTR; a non-blocking one returns the failure
// with errno still EINTR.
int ConnectNative(int fd, const sockaddr_in& address, bool blocking) {
    const int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), kInetLength);
    if (result != 0 && errno == EINTR && blocking) {
        return FinishInterruptedConnect(fd);
    }
    return result;
}

std::string HostNameOrDotted(const sockaddr_in& address) {
    std::string name = BsdSocket::GetHostByAddr(&address);
    if (name.empty()) {
        name = SockAddr(address).DottedDecimal();
    }
    return name;
}

}  // namespace

BsdSocket::BsdSocket(bool showErrors) {
    // Nothing needs starting on this platform; the count is kept because callers read it.
    ++mObjCounter;
    mShowErrors = showErrors;
}

// A virtual call made in the destructor reaches this class's Close anyway; the qualification makes
// that explicit.
BsdSocket::~BsdSocket() {
    BsdSocket::Close();
    --mObjCounter;
}

// ---- error state ----

std::string BsdSocket::GetLastError() {
    // The copy is made while the lock is held, so a concurrent FormatLocked cannot change the text
    // mid-read.
    std::lock_guard<std::mutex> lock(gErrorMutex);
    return mSockErrorMessage;
}

// Read atomically without the lock, so it may already belong to a later failure than the text
// GetLastError returns.
int BsdSocket::GetLastErrorCode() {
    return mLastErrCode;
}

// The caller holds gErrorMutex. The code is always stored, the text only when it differs; context
// "Bind" with code 13 gives "Bind error #13", code 0 gives "Bind error", and a null context gives
// " error".
bool BsdSocket::FormatLocked(const char* context, int code) {
    mLastErrCode = code;
    std::string text = context != nullptr ? context : "";
    text += " error";
    if (code != 0) {
        text += " #" + std::to_string(code);
    }
    if (text == mSockErrorMessage) {
        return false;
    }
    mSockErrorMessage = std::move(text);
    return true;
}

// Writes the stored text rather than a passed one, framed by blank lines and flushed at once.
void BsdSocket::ShowLocked() {
    // Only a process that has a terminal to show it on gets the text.
    if (isatty(STDERR_FILENO) != 1) {
        return;
    }
    std::fprintf(stderr, "\n%s\n", mSockErrorMessage.c_str());
    std::fflush(stderr);
}

// Formatting and showing happen under one lock, so the text written out is exactly the one just
// stored.
bool BsdSocket::ErrorWithCode(const char* context, int code) {
    std::lock_guard<std::mutex> lock(gErrorMutex);
    const bool changed = FormatLocked(context, code);
    // A repeated text is not written again, and with showing off the text still changes but
    // nothing is written.
    if (changed && mShowErrors) {
        ShowLocked();
    }
    return changed;
}

// fetchCode false reuses mLastErrCode, for example the code Accept or a transfer stored just
// before.
bool BsdSocket::Error(const char* context, bool fetchCode) {
    return ErrorWithCode(context, fetchCode ? ThreadSocketError() : mLastErrCode.load());
}

// Like Error, but never writes to the standard error stream; ShowError can write the stored text
// later.
bool BsdSocket::FormatErrorMessage(const char* context, bool fetchCode) {
    std::lock_guard<std::mutex> lock(gErrorMutex);
    return FormatLocked(context, fetchCode ? ThreadSocketError() : mLastErrCode.load());
}

void BsdSocket::ShowError() {
    std::lock_guard<std::mutex> lock(gErrorMutex);
    ShowLocked();
}

// ---- creation, binding, connecting ----

bool BsdSocket::CreateNative(int family, int type, int protocol) {
    // SOCK_CLOEXEC keeps the descriptor out of any program the process goes on to execute.
    const int fd = socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        // Only records the error; the caller chooses the context text for the message.
        RecordErrno();
        return false;
    }
    mSocket = static_cast<Handle>(fd);
    return true;
}

bool BsdSocket::BindNative(const SockAddr& address) {
    const sockaddr raw = address;
    if (bind(Fd(), &raw, kInetLength) != 0) {
        RecordErrno();
        return false;
    }
    return true;
}

// Replaces the whole local address with what the system reports, so a wildcard address is replaced
// too; on failure the stored address stays as it was.
void BsdSocket::RefreshLocalAddress() {
    sockaddr_in actual{};
    socklen_t length = sizeof actual;
    if (getsockname(Fd(), reinterpret_cast<sockaddr*>(&actual), &length) != 0) {
        RecordErrno();
        Error("Get self port", true);
        return;
    }
    mLocalAddr = actual;
}

// A zero address first takes the host's first interface address from GetLocalHost (outside
// interfaces before loopback); when the port is then still 0, RefreshLocalAddress replaces address
// and port with what the system bound.
void BsdSocket::FillLocalAddressAfterConnect() {
    if (mLocalAddr.IPAddrNetOrder() == 0) {
        std::vector<SockAddr> host;
        if (GetLocalHost(&host, nullptr) > 0) {
            mLocalAddr = static_cast<unsigned int>(host.front().IPAddrNetOrder());
        }
    }
    if (mLocalAddr.PortHostOrder() == 0) {
        RefreshLocalAddress();
    }
}

bool BsdSocket::CreateSocketEx(int family, int type, int protocol) {
    // Clearing the thread's error code first keeps a later Error(..., true) from reporting an
    // older failure.
    SetThreadSocketError(0);
    // An object holds at most one descriptor: a second create is refused and the existing one
    // kept.
    if (HasSocket()) {
        Error("Socket already created", true);
        return false;
    }
    // Type and protocol are recorded even when creation then fails.
    mType = type;
    mProtocol = protocol;
    if (!CreateNative(family, type, protocol)) {
        Error("CreateSocketEx", true);
        return false;
    }
    return true;
}

bool BsdSocket::CreateUDPSocket(sockaddr_in* bindAddress) {
    SetThreadSocketError(0);
    if (HasSocket()) {
        Error("Socket already created", true);
        return false;
    }
    mType = SOCK_DGRAM;
    mProtocol = IPPROTO_UDP;
    if (!CreateNative(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
        Error("Initialize UDP protocol", true);
        return false;
    }
    // Without an address the socket stays unbound and mLocalAddr keeps whatever it held before.
    if (bindAddress == nullptr) {
        return true;
    }
    mLocalAddr = *bindAddress;
    if (!BindNative(mLocalAddr)) {
        Error("Bind", true);
        Close();
        return false;
    }
    // Port 0 asked the system to choose; reading it back lets GetSelfPort report the real port.
    if (mLocalAddr.PortHostOrder() == 0) {
        RefreshLocalAddress();
    }
    return true;
}

bool BsdSocket::CreateTCPSocket(bool server, const sockaddr_in& address, unsigned short localPort,
                                unsigned long localAddress) {
    SetThreadSocketError(0);
    if (HasSocket()) {
        Error("Socket already created", true);
        return false;
    }
    mType = SOCK_STREAM;
    mProtocol = IPPROTO_TCP;
    if (!CreateNative(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
        Error("Initialize TCP protocol", true);
        return false;
    }
    if (server) {
        // The other platform lets a server take its port back at once after a restart; here
        // that takes SO_REUSEADDR (it still refuses a second listener).
        const int on = 1;
        setsockopt(Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        mLocalAddr = address;
        if (!BindNative(mLocalAddr)) {
            Error("Bind", true);
            Close();
            return false;
        }
        if (listen(Fd(), kServerBacklog) != 0) {
            RecordErrno();
            Error("Listen", true);
            Close();
            return false;
        }
    } else {
        // A client binds only when given a local port; otherwise the system picks both at connect.
        if (localPort != 0) {
            uint32_t local = static_cast<uint32_t>(localAddress);
            // A zero local address means the address of the interface whose route reaches the
            // server, found through GetLocalRoute.
            if (local == 0) {
                InterfaceInfo way;
                if (!GetLocalRoute(SockAddr(address), &way)) {
                    Error("Resolve route to server", true);
                    Close();
                    return false;
                }
                local = static_cast<uint32_t>(way.mAddress.IPAddrNetOrder());
            }
            // Both arrive in network order and are stored as they are.
            sockaddr_in bindTo{};
            bindTo.sin_family = AF_INET;
            bindTo.sin_port = localPort;
            bindTo.sin_addr.s_addr = local;
            mLocalAddr = bindTo;
            if (!BindNative(mLocalAddr)) {
                Error("Bind", true);
                Close();
                return false;
            }
        }
        // Recorded before connecting, so a failed connect still leaves the remote address set
        // after Close.
        mRemoteAddr = address;
        // Always treated as blocking here: a signal during the connect waits for its outcome.
        if (ConnectNative(Fd(), address, true) != 0) {
            RecordErrno();
            Error("Connect", true);
            Close();
            return false;
        }
    }
    // Also runs for servers: one bound to the wildcard address gets the host's first interface
    // address stored in mLocalAddr while the socket stays bound to all addresses.
    FillLocalAddressAfterConnect();
    return true;
}

bool BsdSocket::BindEx(sockaddr_in* address) {
    SetThreadSocketError(0);
    // A null address is reported as EINVAL under the context BindEx and, unlike a failed bind,
    // leaves the descriptor open.
    if (address == nullptr) {
        SetThreadSocketError(EINVAL);
        Error("BindEx", true);
        return false;
    }
    mLocalAddr = *address;
    // A failed bind closes the descriptor, so the caller must create the socket again before
    // retrying.
    if (!BindNative(mLocalAddr)) {
        Error("BindEx", true);
        Close();
        return false;
    }
    if (mLocalAddr.PortHostOrder() == 0) {
        RefreshLocalAddress();
    }
    return true;
}

bool BsdSocket::ListenEx(int backlog) {
    SetThreadSocketError(0);
    // Like BindEx, a failure closes the descriptor.
    if (listen(Fd(), backlog) != 0) {
        RecordErrno();
        Error("ListenEx", true);
        Close();
        return false;
    }
    return true;
}

int BsdSocket::Accept(BsdSocket& client) {
    SetThreadSocketError(0);
    if (!HasSocket()) {
        Error("Server not created", true);
        // Both refusals leave the client untouched.
        return -3;
    }
    if (client.HasSocket()) {
        Error("Not empty socket for Accept", true);
        return -3;
    }
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    // An accepted socket is blocking here whatever the listener's mode, which is what the
    // client's recorded mode (1, as every empty object has) says.
    const int fd = accept4(Fd(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
        // Stored before the would-block check, so GetLastErrorCode reports it even when -1 comes
        // back without an error text.
        const int code = RecordErrno();
        mLastErrCode = code;
        if (mMode == kModeNonBlocking && code == qvsock::kErrWouldBlock) {
            return -1;
        }
        // Also an accept interrupted by a signal (#10004): the client stays empty.
        ErrorWithCode("Accept", code);
        return -3;
    }
    // The client takes the listener's type, protocol and stored local address, not the address the
    // system gives the new connection; its mode stays what the empty object had.
    client.mSocket = static_cast<Handle>(fd);
    client.mRemoteAddr = peer;
    client.mType = mType;
    client.mProtocol = mProtocol;
    client.mLocalAddr = mLocalAddr;
    return 1;
}

bool BsdSocket::ConnectEx(const sockaddr_in& address) {
    SetThreadSocketError(0);
    // Blocking only when the mode is exactly 1, matching ChangeMode, where any other value means
    // non-blocking.
    if (ConnectNative(Fd(), address, mMode == kModeBlocking) != 0) {
        // In mode 0 the caller gets true, with this code telling whether the connect is still in
        // progress or failed at once.
        mLastErrCode = RecordErrno();
        // A non-blocking connect is still under way when the call returns; its outcome is the
        // caller's to wait for.
        if (mMode != kModeNonBlocking) {
            Error("ConnectEx", true);
            Close();
            return false;
        }
    }
    FillLocalAddressAfterConnect();
    return true;
}

bool BsdSocket::Close() {
    // An already empty object counts as closed.
    if (!HasSocket()) {
        return true;
    }
    if (close(Fd()) != 0) {
        const int failure = errno;
        RecordErrno();
        // Only on EBADF is the number kept, with false returned; other failures return true just
        // for EINTR.
        if (failure == EBADF) {
            return false;
        }
        // Any other failure still releases the descriptor on this platform, so holding on to
        // the number would later close somebody else's descriptor.
        mSocket = kNoSocket;
        // Resetting to blocking matches a new object, which Accept relies on for reused clients.
        mMode = kModeBlocking;
        return failure == EINTR;
    }
    mSocket = kNoSocket;
    mMode = kModeBlocking;
    return true;
}

bool BsdSocket::ChangeMode(int mode) {
    SetThreadSocketError(0);
    if (!HasSocket()) {
        Error("Change mode for empty socket", true);
        return false;
    }
    // Only the recorded mode is compared, so 2 after 0 still calls ioctl and sets non-blocking
    // again.
    if (mode == mMode) {
        return true;
    }
    mMode = mode;
    int nonBlocking = mode != kModeBlocking ? 1 : 0;
    if (ioctl(Fd(), FIONBIO, &nonBlocking) != 0) {
        RecordErrno();
        Error("Change mode", true);
        return false;
    }
    return true;
}

// ---- sending and receiving ----

// What every send and receive checks first: 1 when the transfer may go ahead, otherwise the
// result to return (0 no socket, -3 bad arguments, -2 a blocking socket not ready in time).
int BsdSocket::CheckTransfer(const void* data, int length, bool sending, uint32_t timeout,
                             const char* context) {
    SetThreadSocketError(0);
    if (!HasSocket()) {
        Error("Empty socket", true);
        return 0;
    }
    // A negative length, or null data with a positive length, is refused with EINVAL; null data
    // with length 0 passes as a zero-byte transfer.
    if (length < 0 || (data == nullptr && length > 0)) {
        mLastErrCode = EINVAL;
        ErrorWithCode(context, EINVAL);
        return -3;
    }
    // Readiness is awaited only in blocking mode, and only 0 counts as running out of time; any
    // other result lets the transfer go ahead.
    if (mMode == kModeBlocking && qvsock::WaitReady(Fd(), sending, timeout) == 0) {
        Error(sending ? "Send timeout" : "Receive timeout", true);
        return -2;
    }
    return 1;
}

int BsdSocket::SendTo(const char* data, int length, const sockaddr* to, uint32_t timeout, int flags,
                      const char* context) {
    if (const int refused = CheckTransfer(data, length, true, timeout, context); refused != 1) {
        return refused;
    }
    ssize_t sent;
    // sendto failing with EINTR sent nothing, so the same call is repeated.
    do {
        // MSG_NOSIGNAL is added to the caller's flags; a null target is given length 0, as a
        // connected socket expects.
        sent = sendto(Fd(), data, static_cast<size_t>(length), flags | MSG_NOSIGNAL, to,
                      to != nullptr ? kInetLength : 0);
    } while (sent < 0 && errno == EINTR);
    if (sent >= 0) {
        // On a stream this may be fewer bytes than length; Write loops for the rest.
        return static_cast<int>(sent);
    }
    const int code = RecordErrno();
    mLastErrCode = code;
    // In mode 0 a would-block gives 0 with the code stored but no error text; a broken connection
    // still gives -3 here, unlike on receive.
    if (mMode == kModeNonBlocking && code == qvsock::kErrWouldBlock) {
        return 0;
    }
    ErrorWithCode(context, code);
    return -3;
}

int BsdSocket::ReceiveFrom(char* buffer, int length, sockaddr* from, uint32_t timeout, int flags,
                           const char* context) {
    if (const int refused = CheckTransfer(buffer, length, false, timeout, context); refused != 1) {
        return refused;
    }
    sockaddr_in sender{};
    // recvmsg rather than recv, so msg_flags can report a datagram cut short by the buffer.
    iovec part{buffer, static_cast<size_t>(length)};
    msghdr message{};
    // The sender is taken into a local sockaddr_in and sizeof(sockaddr_in) bytes are then copied
    // to from.
    message.msg_name = from != nullptr ? &sender : nullptr;
    message.msg_namelen = from != nullptr ? sizeof sender : 0;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    ssize_t received;
    do {
        received = recvmsg(Fd(), &message, flags);
    } while (received < 0 && errno == EINTR);

    if (received >= 0) {
        if (from != nullptr) {
            std::memcpy(from, &sender, sizeof sender);
        }
        // A datagram that did not fit: the buffer holds its start. (A caller's MSG_TRUNC would
        // also make the system report the full length, which must never reach the caller.)
        if ((message.msg_flags & MSG_TRUNC) != 0 || received > length) {
            SetThreadSocketError(qvsock::kErrMessageSize);
            mLastErrCode = qvsock::kErrMessageSize;
            // Without peeking the datagram is consumed and its start delivered, e.g. 1500 bytes
            // into a 512-byte buffer returns 512 with the message-size code set; while peeking it
            // stays queued and -3 is returned.
            if ((flags & MSG_PEEK) == 0) {
                return length;
            }
            ErrorWithCode(context, qvsock::kErrMessageSize);
            return -3;
        }
        // Zero bytes become -1: on a stream that is the peer's orderly close, and an empty
        // datagram gives -1 as well.
        return received > 0 ? static_cast<int>(received) : -1;
    }
    const int code = RecordErrno();
    mLastErrCode = code;
    // Would-block gives 0 and a lost connection -1 only in mode 0; in mode 1 both give -3 with an
    // error text.
    if (mMode == kModeNonBlocking) {
        if (code == qvsock::kErrWouldBlock) {
            return 0;
        }
        if (IsBrokenConnection(code)) {
            return -1;
        }
    }
    ErrorWithCode(context, code);
    return -3;
}

int BsdSocket::Send(const char* data, int length, uint32_t timeout, int flags) {
    return SendTo(data, length, nullptr, timeout, flags, "Send");
}

int BsdSocket::Receive(char* buffer, int length, uint32_t timeout, int flags) {
    return ReceiveFrom(buffer, length, nullptr, timeout, flags, "Receive");
}

// Each partial send moves the start forward, e.g. length 10 sent as 6 then 4 returns 10; a
// time-out, error or 0 from Send stops the loop early, and length 0 or less returns 0 without
// sending.
int BsdSocket::Write(const char* data, int length, uint32_t timeout) {
    int sent = 0;
    while (sent < length) {
        const int step = Send(data + sent, length - sent, timeout, 0);
        if (step <= 0) {
            break;
        }
        sent += step;
    }
    return sent;
}

void BsdSocket::SetDatagramRoute(const sockaddr_in& address) {
    // Only stored: no connect is made, so datagrams from any sender still arrive.
    mRemoteAddr = address;
}

int BsdSocket::SendDatagram(const char* data, int length, const sockaddr* to, uint32_t timeout,
                            int flags) {
    // A caller's address is copied as a sockaddr, then SendTo passes it with the IPv4 length.
    const sockaddr target = to != nullptr ? *to : static_cast<sockaddr>(mRemoteAddr);
    return SendTo(data, length, &target, timeout, flags, "SendDatagram");
}

int BsdSocket::ReceiveDatagram(char* buffer, int length, sockaddr* from, uint32_t timeout,
                               int flags) {
    return ReceiveFrom(buffer, length, from, timeout, flags, "ReceiveDatagram");
}

// ---- options and accessors ----

bool BsdSocket::SetSocketOption(int level, int name, const char* value, int length) {
    SetThreadSocketError(0);
    if (!HasSocket()) {
        Error("Empty socket", true);
        return false;
    }
    // A foreign level with an unknown name, or a negative length, sets ENOPROTOOPT but writes no
    // error text.
    if (!TranslateOption(level, name) || length < 0) {
        SetThreadSocketError(ENOPROTOOPT);
        return false;
    }
    if (setsockopt(Fd(), level, name, value, static_cast<socklen_t>(length)) != 0) {
        // A system failure is recorded but also writes no error text, so GetLastError keeps the
        // earlier one.
        RecordErrno();
        return false;
    }
    return true;
}

bool BsdSocket::GetSocketOption(int level, int name, char* buffer, int length) {
    SetThreadSocketError(0);
    if (!HasSocket()) {
        Error("Empty socket", true);
        return false;
    }
    if (!TranslateOption(level, name) || length < 0) {
        SetThreadSocketError(ENOPROTOOPT);
        return false;
    }
    socklen_t size = static_cast<socklen_t>(length);
    // The size the system reports back is not returned; the caller learns only success or failure.
    if (getsockopt(Fd(), level, name, buffer, &size) != 0) {
        RecordErrno();
        return false;
    }
    return true;
}

int BsdSocket::GetSocketType() const {
    return mType;
}

int BsdSocket::GetProtocolType() const {
    return mProtocol;
}

unsigned short BsdSocket::GetSelfPort() const {
    return mLocalAddr.PortHostOrder();
}

bool BsdSocket::operator==(const sockaddr_in& address) const {
    return mRemoteAddr == address;
}

bool BsdSocket::operator!=(const sockaddr_in& address) const {
    return !(*this == address);
}

// Converts the local address, not the remote one that operator== compares.
BsdSocket::operator sockaddr() const {
    return static_cast<sockaddr>(mLocalAddr);
}

BsdSocket::operator Handle() const {
    return mSocket;
}

// ---- addresses ----

bool BsdSocket::GetPeerAddr(sockaddr_in* address, std::string* hostName) {
    SetThreadSocketError(0);
    if (!HasSocket()) {
        Error("Empty socket", true);
        return false;
    }
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    // Asks the system each time, so an unconnected socket fails with an error text.
    if (getpeername(Fd(), reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        RecordErrno();
        Error("GetPeerAddr", true);
        return false;
    }
    if (address != nullptr) {
        *address = peer;
    }
    if (hostName != nullptr) {
        *hostName = HostNameOrDotted(peer);
    }
    return true;
}

const SockAddr& BsdSocket::GetPeerAddr(std::string* hostName) {
    // Only an empty remote address is looked up; once set, e.g. by CreateTCPSocket or Accept, the
    // stored value is returned as it is, and a failed lookup returns it still empty.
    if (mRemoteAddr.IsEmpty()) {
        sockaddr_in peer{};
        if (GetPeerAddr(&peer, nullptr)) {
            mRemoteAddr = peer;
        }
    }
    if (hostName != nullptr) {
        *hostName = HostNameOrDotted(*static_cast<sockaddr_in*>(mRemoteAddr));
    }
    return mRemoteAddr;
}

bool BsdSocket::GetLocalAddr(sockaddr_in* address, std::string* hostName) {
    // Always true: the stored address is copied without asking the system, and a failed host-name
    // lookup just gives empty text.
    if (address != nullptr) {
        *address = *static_cast<sockaddr_in*>(mLocalAddr);
    }
    if (hostName != nullptr) {
        *hostName = LocalHostName();
    }
    return true;
}

const SockAddr& BsdSocket::GetLocalAddr(std::string* hostName) const {
    if (hostName != nullptr) {
        *hostName = LocalHostName();
    }
    return mLocalAddr;
}

// ---- name resolution ----

bool BsdSocket::GetHostByName(const char* name, sockaddr_in* address) {
    StartupScope scope;
    SetThreadSocketError(0);
    if (address != nullptr) {
        // Zeroed before the checks, so every failure leaves the all-zero address.
        std::memset(address, 0, sizeof *address);
    }
    if (name == nullptr || address == nullptr) {
        ErrorWithCode("GetHostByName", qvsock::kErrHostNotFound);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
    addrinfo* found = nullptr;
    const int result = getaddrinfo(name, nullptr, &hints, &found);
    if (result != 0 || found == nullptr) {
        // Resolver codes are mapped to socket error codes; a success with no entries counts as no
        // data.
        const int code = result != 0 ? MapResolverError(result, errno) : qvsock::kErrNoData;
        SetThreadSocketError(code);
        ErrorWithCode("GetHostByName", code);
        return false;
    }
    // Only the first entry's address is kept; the list is freed once it is copied.
    const auto* first = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    address->sin_family = AF_INET;
    address->sin_port = 0;
    address->sin_addr = first->sin_addr;
    freeaddrinfo(found);
    return true;
}

std::string BsdSocket::GetHostByAddr(const sockaddr_in* address) {
    StartupScope scope;
    SetThreadSocketError(0);
    if (address == nullptr) {
        ErrorWithCode("GetHostByAddr", qvsock::kErrHostNotFound);
        return {};
    }
    // Only the IPv4 address is taken; the caller's family and port are ignored.
    sockaddr_in query{};
    query.sin_family = AF_INET;
    query.sin_addr = address->sin_addr;
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD makes a missing name a failure rather than the dotted form, which is how
    // HostNameOrDotted tells the two apart.
    const int result = getnameinfo(reinterpret_cast<const sockaddr*>(&query), sizeof query, host,
                                   sizeof host, nullptr, 0, NI_NAMEREQD);
    if (result != 0) {
        const int code = MapResolverError(result, errno);
        SetThreadSocketError(code);
        ErrorWithCode("GetHostByAddr", code);
        return {};
    }
    return host;
}

uint64_t BsdSocket::GetLocalHost(std::vector<SockAddr>* list, std::string* hostName) {
    StartupScope scope;
    SetThreadSocketError(0);
    char name[kHostNameSize] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        RecordErrno();
        Error("GetLocalHost", true);
        return 0;
    }
    if (hostName != nullptr) {
        *hostName = name;
    }
    // The host's own addresses come from its interfaces: its name may resolve to a placeholder
    // (127.0.1.1) or, worse, need a name server.
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        RecordErrno();
        Error("GetLocalHost", true);
        return 0;
    }
    std::vector<uint32_t> outside;
    std::vector<uint32_t> loopback;
    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
        // Entries without an address, non-IPv4 ones and interfaces that are down are skipped; the
        // rest are split by the loopback flag.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            (entry->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        const uint32_t address =
            reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        ((entry->ifa_flags & IFF_LOOPBACK) != 0 ? loopback : outside).push_back(address);
    }
    freeifaddrs(interfaces);
    // Loopback addresses count only when no other interface is up, e.g. an up Ethernet interface
    // plus loopback yields just the Ethernet address.
    const std::vector<uint32_t>& addresses = outside.empty() ? loopback : outside;
    if (addresses.empty()) {
        ErrorWithCode("GetLocalHost", qvsock::kErrNoData);
        return 0;
    }
    if (list == nullptr) {
        // Without a list only the count is returned.
        return addresses.size();
    }
    for (const uint32_t address : addresses) {
        list->emplace_back(static_cast<unsigned int>(address), static_cast<unsigned short>(0),
                           true);
    }
    // The list is appended to, not cleared, so its size can exceed the number of addresses found.
    return list->size();
}

unsigned short BsdSocket::GetFreePort(int type, unsigned short first, unsigned short last,
                                      unsigned long address) {
    StartupScope scope;
    constexpr unsigned kFirstUnprivileged = 1024;
    // Ports below 1024 are never tried: first 80 with last 2000 starts at 1024, and a last below
    // 1024 gives 0.
    const unsigned start = std::max<unsigned>(first, kFirstUnprivileged);
    // One probe socket serves every try, since a failed bind leaves it unbound for the next port.
    const int probe =
        socket(AF_INET, type | SOCK_CLOEXEC, type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP);
    if (probe < 0) {
        return 0;
    }
    unsigned short found = 0;
    // candidate is unsigned int, so a last of 65535 ends the loop rather than wrapping.
    for (unsigned candidate = start; candidate <= last; ++candidate) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<unsigned short>(candidate));
        at.sin_addr.s_addr = static_cast<uint32_t>(address);
        if (bind(probe, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
            found = static_cast<unsigned short>(candidate);
            break;
        }
    }
    // Closing the probe releases the port again; it was free only at the moment of the probe.
    close(probe);
    return found;
}
