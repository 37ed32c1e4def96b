#include "calls/ExtCCManager.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <exception>

#include "base/Utility.h"
#include "base/WriteLog.h"
#include "calls/FindDocumentEnd.h"
#include "protocol/AuthenticateResponseMethod.h"
#include "protocol/FaultResponseMethod.h"
#include "protocol/GetCallGUIDResponseMethod.h"
#include "protocol/GetFilesResponseMethod.h"
#include "protocol/GetSystemInfoMethod.h"
#include "protocol/MethodTable.h"
#include "protocol/ParseMethodCall.h"
#include "protocol/ResultResponseMethod.h"
#include "protocol/SAuthenticateMethod.h"
#include "protocol/SizeResponseMethod.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "protocol/XmlRpcResponseMethod.h"
#include "protocol/XmlRpcValueInt.h"

std::atomic<int> ExtCCManager::liveClients_{0};
std::atomic<ExtCCManager::TraceSink> ExtCCManager::traceSink_{nullptr};

namespace {

constexpr size_t kDocumentEndSize = 4;
// The received text's buffer: its first size, and the most it keeps between documents.
constexpr size_t kInitialReceiveSize = 64 * 1024;
constexpr size_t kKeptReceiveSize = 1024 * 1024;

bool WouldBlock(int code) {
    return code == EAGAIN || code == EWOULDBLOCK || code == EINTR;
}

std::chrono::seconds Seconds(int seconds) {
    return std::chrono::seconds(std::max(seconds, 0));
}

}  // namespace

void ExtCCManager::Trace(const char* format, ...) {
    const TraceSink sink = traceSink_.load();
    if (sink == nullptr) {
        return;
    }
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    sink(line);
}

// ---- construction and destruction ----

ExtCCManager::ExtCCManager(IExtCCOwner* owner, Clock& clock)
    : owner_(owner), clock_(clock), wake_(true) {
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    loopback.sin_port = 0;
    if (wake_.CreateUDPSocket(&loopback) && wake_.ChangeMode(BsdSocket::kModeNonBlocking)) {
        loopback.sin_port = htons(wake_.GetSelfPort());
        const int handle = static_cast<int>(static_cast<BsdSocket::Handle>(wake_));
        // Connected to itself: every byte sent on it arrives on it.
        if (connect(handle, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback) == 0) {
            wakeHandle_ = handle;
        }
    }
    if (wakeHandle_ < 0) {
        Trace("ExtCC: no wake-up socket; the network thread looks at its queue every 100 ms\n");
    }
    cancelHandle_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // A clock that jumps (in tests) must wake the thread so it can look at its time-outs again.
    clockWatch_ = clock_.OnJump([this] { Wake(); });
    rxBuffer_.resize(kInitialReceiveSize);
    rxCapacity_.store(rxBuffer_.size());
    out_.reserve(16384);
    thread_ = Thread::BeginThread(&ExtCCManager::RPCProcessingEntry, this, 0);
    const int live = ++liveClients_;
    Trace("ExtCC Created: %d\n", live);
}

ExtCCManager::~ExtCCManager() {
    const int live = --liveClients_;
    running_.store(false);
    Wake();
    if (Thread::WaitForThread(thread_.get(), kStopWaitMs) != 0) {
        // Threads are not killed here: every wait of the network thread is bounded or woken, so
        // it ends; the join below waits for it.
        Trace("ExtCC: network thread still busy after %u ms\n", kStopWaitMs);
    }
    thread_.reset();
    clockWatch_ = Clock::Watch();
    ShutdownTls();
    socket_.reset();
    wake_.Close();
    if (cancelHandle_ >= 0) {
        close(cancelHandle_);
    }
    // Nothing is reported any more, but no caller may be left waiting for a client that is gone.
    for (QueueEntry& entry : queue_) {
        if (entry.waiter) {
            entry.waiter->Complete(nullptr);
        }
        entry.Release();
    }
    for (QueueEntry& entry : pending_) {
        if (entry.waiter) {
            entry.waiter->Complete(nullptr);
        }
        entry.Release();
    }
    Trace("ExtCC Destroyed: %d\n", live);
}

unsigned ExtCCManager::RPCProcessingEntry(void* client) {
    return static_cast<ExtCCManager*>(client)->RPCProcessing();
}

// ---- wake-up ----

void ExtCCManager::Wake() {
    if (wakeHandle_ >= 0) {
        const char byte = 0;
        // A full socket buffer means wake-ups are already waiting; nothing is lost.
        send(wakeHandle_, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
}

void ExtCCManager::DrainWakeups() {
    if (wakeHandle_ < 0) {
        return;
    }
    char bytes[64];
    for (int i = 0; i < 1024; ++i) {
        if (recv(wakeHandle_, bytes, sizeof bytes, MSG_DONTWAIT) <= 0) {
            break;
        }
    }
}

int ExtCCManager::PollTimeout(Clock::TimePoint deadline) const {
    int limit = -1;
    if (deadline != Clock::TimePoint::max()) {
        const Clock::TimePoint wakeAt = clock_.WakeAt(deadline);
        if (wakeAt != Clock::TimePoint::max()) {
            const auto left = wakeAt - std::chrono::steady_clock::now();
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            limit = static_cast<int>(std::clamp<decltype(ms)>(ms, 0, 24 * 3600 * 1000));
        }
    }
    if (wakeHandle_ < 0 && (limit < 0 || limit > 100)) {
        limit = 100;
    }
    return limit;
}

int ExtCCManager::Handle() const {
    return socket_ ? static_cast<int>(static_cast<BsdSocket::Handle>(*socket_)) : -1;
}

IExtCCOwner* ExtCCManager::ReadyOwner() const {
    return state_.load(std::memory_order_relaxed) == LinkState::Ready ? owner_ : nullptr;
}

// ---- connect, sign-in and disconnect (owner's thread) ----

void ExtCCManager::ReportConnectFailure(DisconnectCause cause) {
    cause_.store(cause);
    if (owner_ != nullptr) {
        owner_->OnDisconnected(static_cast<int32_t>(cause));
    }
}

int ExtCCManager::PollUntilCancelled(int handle, short events,
                                     std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (cancelled_.load()) {
            return -1;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return 0;
        }
        pollfd entries[2] = {{handle, events, 0}, {cancelHandle_, POLLIN, 0}};
        const nfds_t count = cancelHandle_ >= 0 ? 2 : 1;
        // Without a cancel handle the flag is looked at every second.
        const int ready = poll(entries, count, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) {
            return -1;
        }
        if (ready > 0 && entries[0].revents != 0 && !cancelled_.load()) {
            return 1;
        }
    }
}

bool ExtCCManager::WaitConnected(int handle, int timeoutSeconds, DisconnectCause& cause) {
    const auto deadline = std::chrono::steady_clock::now() + Seconds(timeoutSeconds);
    const int ready = PollUntilCancelled(handle, POLLOUT, deadline);
    if (ready == 0 || (ready < 0 && cancelled_.load())) {
        cause = DisconnectCause::ConnectionTimeout;
        return false;
    }
    if (ready < 0) {
        cause = DisconnectCause::HostUnreachable;
        return false;
    }
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size);
    if (error == 0) {
        return true;
    }
    cause = error == ECONNREFUSED ? DisconnectCause::ConnectionRefused
                                  : DisconnectCause::HostUnreachable;
    return false;
}

SslHandle ExtCCManager::SSLConnecting(int handle, const std::string& host, int timeoutSeconds) {
    SslHandle ssl = tls_.NewConnection(handle, host);
    if (!ssl) {
        Trace("SSLConnecting: no TLS connection: %s\n", TlsContext::TakeErrorText(nullptr).c_str());
        return nullptr;
    }
    const auto deadline = std::chrono::steady_clock::now() + Seconds(timeoutSeconds);
    for (;;) {
        ERR_clear_error();
        const int result = SSL_connect(ssl.get());
        if (result == 1) {
            break;
        }
        const int error = SSL_get_error(ssl.get(), result);
        short events = 0;
        if (error == SSL_ERROR_WANT_READ) {
            events = POLLIN;
        } else if (error == SSL_ERROR_WANT_WRITE) {
            events = POLLOUT;
        } else {
            Trace("SSLConnecting: handshake failed: %s\n",
                  TlsContext::TakeErrorText(ssl.get()).c_str());
            return nullptr;
        }
        const int ready = PollUntilCancelled(handle, events, deadline);
        if (ready == 0) {
            Trace("SSLConnecting: handshake timed out\n");
            return nullptr;
        }
        if (ready < 0) {
            Trace("SSLConnecting: handshake %s\n", cancelled_.load() ? "cancelled" : "failed");
            return nullptr;
        }
    }
    X509* certificate = SSL_get1_peer_certificate(ssl.get());
    if (certificate == nullptr) {
        Trace("SSLConnecting: the exchange sent no certificate\n");
        return nullptr;
    }
    char* subject = X509_NAME_oneline(X509_get_subject_name(certificate), nullptr, 0);
    char* issuer = X509_NAME_oneline(X509_get_issuer_name(certificate), nullptr, 0);
    const bool named = subject != nullptr && issuer != nullptr;
    if (named) {
        Trace("SSLConnecting. SSL connection using %s\n",
              SSL_CIPHER_get_name(SSL_get_current_cipher(ssl.get())));
        Trace("SSLConnecting. Subject: %s Issuer: %s\n", subject, issuer);
    }
    OPENSSL_free(subject);
    OPENSSL_free(issuer);
    X509_free(certificate);
    if (!named) {
        return nullptr;
    }
    return ssl;
}

void ExtCCManager::DropStaleQueue() {
    // Requests queued while there was no link belong to no sign-in; written on the new link they
    // would reach the exchange before "sauthenticate".
    std::deque<QueueEntry> stale;
    {
        MutexGuard lock(queueMutex_);
        stale.swap(queue_);
    }
    for (QueueEntry& entry : stale) {
        if (entry.waiter) {
            entry.waiter->Complete(nullptr);
        }
        entry.Release();
    }
}

bool ExtCCManager::SConnect(const std::string& host, uint16_t port, int requestTimeout,
                            const std::string& user, const std::string& timeText,
                            const std::string& digest) {
    MutexGuard connectLock(connectMutex_);
    if (state_.load() != LinkState::Idle || cancelled_.load()) {
        return false;
    }
    host_ = host;
    port_ = port;

    sockaddr_in address{};
    if (!BsdSocket::GetHostByName(host.c_str(), &address)) {
        Trace("Cannot resolve host %s!\n", host.c_str());
        ReportConnectFailure(DisconnectCause::HostUnreachable);
        return false;
    }
    address.sin_port = htons(port);

    auto socket = std::make_unique<BsdSocket>(false);
    if (!socket->CreateSocketEx(AF_INET, SOCK_STREAM, IPPROTO_TCP) ||
        !socket->ChangeMode(BsdSocket::kModeNonBlocking)) {
        Trace("SConnect: socket set-up failed: %s\n", BsdSocket::GetLastError().c_str());
        ReportConnectFailure(DisconnectCause::HostUnreachable);
        return false;
    }
    const int handle = static_cast<int>(static_cast<BsdSocket::Handle>(*socket));
    if (connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        const int error = errno;
        Trace("SConnect: connect to %s:%u failed: %s\n", host.c_str(), port, std::strerror(error));
        // A refused connect means the exchange is not listening (yet): say so, and ask for a
        // reconnect, as a connect that never completes does.
        ReportConnectFailure(error == ECONNREFUSED ? DisconnectCause::ConnectionRefused
                                                   : DisconnectCause::HostUnreachable);
        return false;
    }

    requestTimeout_.store(requestTimeout);
    cause_.store(DisconnectCause::ConnectionTimeout);
    connectTime_ = clock_.Now();

    SslHandle ssl;
    if (secure_.load()) {
        DisconnectCause failure = DisconnectCause::ConnectionTimeout;
        if (!WaitConnected(handle, requestTimeout, failure)) {
            Trace("SConnect: connect to %s:%u did not complete\n", host.c_str(), port);
            ReportConnectFailure(failure);
            return false;
        }
        ssl = SSLConnecting(handle, host, requestTimeout);
        if (!ssl) {
            ReportConnectFailure(DisconnectCause::SecureConnectionError);
            return false;
        }
    }

    DropStaleQueue();
    socket_ = std::move(socket);
    ssl_ = std::move(ssl);
    // The sign-in is queued while the link is still Idle, where the network thread leaves the
    // queue alone: once the state says Connecting the thread may already be awake and find the
    // connect failed, and a sign-in queued after that failure would never be released.
    auto signIn = std::make_unique<SAuthenticateMethod>();
    signIn->setParams(user, timeText, digest);
    auto waiter = RequestWaiter::Create(clock_);
    Push(QueueEntry(std::move(signIn), waiter), true);
    lastHeard_ = connectTime_;
    // From here on the socket and the TLS connection are the network thread's own.
    state_.store(LinkState::Connecting);
    Wake();
    if (linkHandedOver_) {
        linkHandedOver_();
    }
    waiter->Wait(kSignInWaitMs);
    if (state_.load() == LinkState::Ready) {
        return true;
    }
    // Refused, faulted or unanswered: the waiter has given up, so a late answer can no longer
    // sign the link in. End it, so the owner learns the end with its cause (1 refused, else 0).
    Trace("SConnect: sign-in to %s:%u not accepted (cause %d)\n", host.c_str(), port,
          static_cast<int>(cause_.load()));
    Disconnect();
    return false;
}

bool ExtCCManager::Disconnect() {
    // An event of this caller's own, taken under the mutex the link becomes Idle under: a connect
    // that follows the end at once (a reconnect) cannot take the end away from this caller, nor
    // make it wait for the end of the next link.
    auto ended = TimedEvent::Create(clock_, true);
    {
        MutexGuard lock(idleMutex_);
        LinkState state = state_.load();
        for (;;) {
            if (state == LinkState::Idle) {
                return true;
            }
            if (state == LinkState::Closing ||
                state_.compare_exchange_weak(state, LinkState::Closing)) {
                break;
            }
        }
        idleWaiters_.push_back(ended);
    }
    Wake();
    Trace("Disconnect: waiting for the link to end\n");
    return ended->Wait(kDisconnectWaitMs);
}

void ExtCCManager::Enqueue(QueueEntry&& entry) {
    Push(std::move(entry), false);
}

void ExtCCManager::Push(QueueEntry&& entry, bool signIn) {
    {
        MutexGuard lock(queueMutex_);
        // A link becomes Idle under this lock before what is left in the queue is failed, so an
        // entry either reaches a link that will take or fail it, or is refused here: none waits
        // in a queue that nothing reads until the next link. Only the sign-in is queued while
        // Idle, by SConnect itself.
        if (!cancelled_.load() && (signIn || state_.load() != LinkState::Idle)) {
            queue_.push_back(std::move(entry));
            entry = QueueEntry();
        }
    }
    if (entry.method || entry.waiter) {
        // Cancelled, or no link: nothing goes out, and nobody waits for it.
        if (entry.waiter) {
            entry.waiter->Complete(nullptr);
        }
        entry.Release();
        return;
    }
    Wake();
}

void ExtCCManager::Cancel() {
    {
        MutexGuard lock(queueMutex_);
        if (cancelled_.exchange(true)) {
            return;
        }
    }
    Trace("ExtCC: cancelled\n");
    if (cancelHandle_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(cancelHandle_, &one, sizeof one);
    }
    // A link is ended by the network thread, which fails what is pending; what is still queued
    // while there is no link is released here, as nobody else would.
    LinkState state = state_.load();
    while (state != LinkState::Idle && state != LinkState::Closing &&
           !state_.compare_exchange_weak(state, LinkState::Closing)) {
    }
    Wake();
    if (state == LinkState::Idle) {
        DropStaleQueue();
    }
}

// ---- the network thread ----

unsigned ExtCCManager::RPCProcessing() {
    // Named so that a debugger or profiler tells the network threads apart from the others.
    pthread_setname_np(pthread_self(), "extcc-network");
    while (running_.load()) {
        LinkState state = state_.load();
        // A link that SConnect handed over just after a Cancel found none.
        if (cancelled_.load() && state != LinkState::Idle && state != LinkState::Closing) {
            state_.compare_exchange_strong(state, LinkState::Closing);
            continue;
        }
        if (state == LinkState::Closing) {
            FailAllRequests(FailureType::ClosedLocally);
            OnDisconnected();
            continue;
        }
        pollfd entries[2];
        nfds_t count = 0;
        if (wakeHandle_ >= 0) {
            entries[count++] = pollfd{wakeHandle_, POLLIN, 0};
        }
        const bool withSocket =
            socket_ != nullptr && (state == LinkState::Connecting ||
                                   state == LinkState::Connected || state == LinkState::Ready);
        const nfds_t socketEntry = count;
        if (withSocket) {
            short events = POLLOUT;
            if (state != LinkState::Connecting) {
                events = POLLIN;
                if (HasOutput()) {
                    events |= writeWaitsFor_;
                }
            }
            entries[count++] = pollfd{Handle(), events, 0};
        }
        const int ready = poll(entries, count, PollTimeout(NextDeadline(state)));
        if (!running_.load()) {
            break;
        }
        if (ready < 0) {
            for (nfds_t i = 0; i < count; ++i) {
                entries[i].revents = 0;
            }
        }
        // Read only what poll reported: reading an empty socket costs a system call per pass.
        if (wakeHandle_ >= 0 && entries[0].revents != 0) {
            DrainWakeups();
        }
        // The owner may have asked for the end, or started a link, while the thread slept.
        const LinkState now = state_.load();
        if (now != state) {
            continue;
        }
        const short revents = withSocket ? entries[socketEntry].revents : 0;
        if (state == LinkState::Connecting) {
            HandleConnecting(revents, withSocket);
        } else if (state == LinkState::Connected || state == LinkState::Ready) {
            HandleLink(revents, withSocket);
        }
    }
    Trace("##### Exit process data: %d\n", static_cast<int>(state_.load()));
    return 0;
}

Clock::TimePoint ExtCCManager::NextDeadline(LinkState state) const {
    if (state == LinkState::Connecting) {
        return connectTime_ + Seconds(requestTimeout_.load());
    }
    if (state != LinkState::Connected && state != LinkState::Ready) {
        return Clock::TimePoint::max();
    }
    Clock::TimePoint next = livenessDeadline_;
    if (!pending_.empty()) {
        const QueueEntry& oldest = pending_.front();
        const int index = oldest.method->GetMethodIndex();
        // Sign-in requests never time out here, and nothing behind them does either.
        if (index != MethodIndex::Authenticate && index != MethodIndex::SAuthenticate) {
            next = std::min(next, oldest.sentTime + Seconds(requestTimeout_.load()));
        }
    }
    return next;
}

void ExtCCManager::HandleConnecting(short revents, bool polled) {
    if (polled && revents != 0) {
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(Handle(), SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0 || (revents & POLLOUT) == 0) {
            // Refused or reset before the link was up: a lost link before the sign-in, which the
            // owner reconnects; a refusal is told as one.
            if (error == ECONNREFUSED) {
                cause_.store(DisconnectCause::ConnectionRefused);
            }
            Trace("RPCProcessing: connect to %s:%u failed: %s\n", host_.c_str(), port_,
                  std::strerror(error != 0 ? error : ECONNRESET));
            LoseLink(FailureType::ClosedRemotely);
            return;
        }
        const int on = 1;
        socket_->SetSocketOption(SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on),
                                 sizeof on);
        LinkState expected = LinkState::Connecting;
        if (!state_.compare_exchange_strong(expected, LinkState::Connected)) {
            return;
        }
        HandleLink(0, false);
        return;
    }
    if (clock_.Now() >= connectTime_ + Seconds(requestTimeout_.load())) {
        Trace("RPCProcessing: connect to %s:%u timed out\n", host_.c_str(), port_);
        FailAllRequests(FailureType::Timeout);
        OnDisconnected();
    }
}

void ExtCCManager::HandleLink(short revents, bool polled) {
    if (polled && (revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        ReadSocket();
    }
    if (!linkLost_ && HasOutput()) {
        Flush();
    }
    if (!linkLost_) {
        SendNext();
    }
    if (!linkLost_) {
        TimeoutScan();
    }
    if (!linkLost_) {
        // A file phase held for answers that have now failed may begin.
        SendNext();
    }
    if (!linkLost_) {
        CheckLiveness();
    }
    if (linkLost_) {
        LoseLink(lossType_);
    }
}

void ExtCCManager::CompactReceiveText(size_t room) {
    if (rxBegin_ == rxEnd_) {
        rxBegin_ = rxEnd_ = rxScan_ = 0;
        if (rxBuffer_.size() > kKeptReceiveSize) {
            // A large document has gone: its memory goes with it.
            std::vector<char>(kInitialReceiveSize).swap(rxBuffer_);
        }
    }
    if (rxBuffer_.size() - rxEnd_ >= room) {
        return;
    }
    if (rxBegin_ > 0) {
        std::memmove(rxBuffer_.data(), rxBuffer_.data() + rxBegin_, rxEnd_ - rxBegin_);
        rxEnd_ -= rxBegin_;
        rxScan_ -= std::min(rxScan_, rxBegin_);
        rxBegin_ = 0;
    }
    if (rxBuffer_.size() - rxEnd_ < room) {
        // Never more than the largest document and one read: a larger one is skipped.
        const size_t most = std::max(maxDocumentSize_, kInitialReceiveSize) + room;
        const size_t size = std::max(std::min(rxBuffer_.size() * 2, most), rxEnd_ + room);
        rxBuffer_.reserve(size);
        rxBuffer_.resize(size);
        rxCapacity_.store(std::max(rxCapacity_.load(), rxBuffer_.capacity()));
    }
}

void ExtCCManager::DropSkippedText() {
    const size_t keep = std::min(rxEnd_ - rxBegin_, kDocumentEndSize - 1);
    rxBegin_ = rxEnd_ - keep;
    rxScan_ = rxBegin_;
}

void ExtCCManager::ReadSocket() {
    int fullReads = 0;
    for (;;) {
        CompactReceiveText(kReadSize + 1);
        char* area = rxBuffer_.data() + rxEnd_;
        long count;
        if (ssl_) {
            ERR_clear_error();
            const int result = SSL_read(ssl_.get(), area, static_cast<int>(kTlsReadSize));
            if (result <= 0) {
                const int error = SSL_get_error(ssl_.get(), result);
                if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ||
                    (error == SSL_ERROR_SYSCALL && result < 0 && WouldBlock(errno))) {
                    return;
                }
                Trace("RPCProcessing: TLS read ended the link (%d, %s)\n", error,
                      TlsContext::TakeErrorText(nullptr).c_str());
                linkLost_ = true;
                return;
            }
            count = result;
        } else {
            count = recv(Handle(), area, kReadSize, 0);
            if (count < 0 && WouldBlock(errno)) {
                return;
            }
            if (count <= 0) {
                Trace("RPCProcessing: read ended the link (%s)\n",
                      count == 0 ? "closed by the exchange" : std::strerror(errno));
                linkLost_ = true;
                return;
            }
        }
        rxEnd_ += static_cast<size_t>(count);
        Heard();
        // The answers to the calls read in this pass go out together, in the order they were
        // made, once the pass has read what it will (the caller flushes).
        while (ProcessMessage()) {
        }
        if (linkLost_) {
            return;
        }
        const LinkState state = state_.load();
        if (state != LinkState::Connected && state != LinkState::Ready) {
            return;
        }
        if (!skipping_ && rxEnd_ - rxBegin_ > maxDocumentSize_) {
            WriteLog("[CC] A document of more than %zu bytes from %s is skipped to its end",
                     maxDocumentSize_, host_.c_str());
            skipping_ = true;
        }
        if (skipping_) {
            DropSkippedText();
        }
        if (ssl_) {
            // Bytes OpenSSL has already taken off the socket never show in poll(): handle them
            // now, or a document would wait for unrelated later traffic.
            if (SSL_has_pending(ssl_.get()) == 0) {
                return;
            }
            continue;
        }
        // A read that filled the whole area most likely left more behind it: reading on saves a
        // poll per read while the exchange sends faster than the thread handles. The bound lets
        // the queue and the time-outs have their turn under a flood.
        if (static_cast<size_t>(count) < kReadSize || ++fullReads >= kFullReadsPerPass) {
            return;
        }
    }
}

bool ExtCCManager::ProcessMessage() {
    if (rxBegin_ == rxEnd_) {
        return false;
    }
    const size_t from = std::max(rxScan_, rxBegin_);
    char* base = rxBuffer_.data();
    const char* found = FindDocumentEnd(base + from, base + rxEnd_);
    if (found == nullptr) {
        rxScan_ =
            rxEnd_ - rxBegin_ >= kDocumentEndSize ? rxEnd_ - (kDocumentEndSize - 1) : rxBegin_;
        return false;
    }
    const size_t end = static_cast<size_t>(found - base);
    char* document = base + rxBegin_;
    const size_t length = end - rxBegin_;
    rxBegin_ = end + kDocumentEndSize;
    rxScan_ = rxBegin_;
    if (skipping_) {
        // The end of the document that was too large: what follows is read as usual.
        skipping_ = false;
        Trace("RPCProcessing: the skipped document has ended\n");
        return true;
    }
    if (length == 0) {
        // An empty document is skipped; the ones behind it are handled now, not after the next
        // read.
        return true;
    }
    const LinkState state = state_.load();
    if (state != LinkState::Connected && state != LinkState::Ready) {
        return false;
    }
    // Read with its length: a NUL inside a text must not cut the document short, or the whole
    // message would be lost as unreadable.
    const std::string_view text(document, length);

    ParsedMethodCall call;
    try {
        call = ParseMethodCall(text);
    } catch (const std::exception&) {
        call = ParsedMethodCall();
    }
    if (call.IsUnsupported()) {
        Trace("RPCProcessing: unknown or unreadable method call answered with a fault\n");
        FaultResponseMethod fault;
        fault.SetFault(1, "Unknown XML RPC method");
        BuildAndSendXml(&fault, false);
        return !linkLost_;
    }
    if (call.outcome == MethodCallOutcome::Parsed) {
        XmlRpcRequestMethod& method = *call.method;
        Trace("Received method: %s %d\n", method.GetMethodName(), method.GetMethodIndex());
        // "process" is left unanswered: its answer is the console's to give.
        if (method.GetMethodIndex() != MethodIndex::CallArrived) {
            std::unique_ptr<XmlRpcResponseMethod> answer = method.newResponse(false);
            if (answer) {
                answer->SetId(method.GetId());
                BuildAndSendXml(answer.get(), false);
            }
        }
        if (linkLost_) {
            return false;
        }
        method.execute(*this);
        call.method.reset();
        SendNext();
        return !linkLost_;
    }
    MatchAnswer(text);
    return !linkLost_;
}

namespace {

// A fault document that names its code: the exchange refused a request. One without a code is
// matched by id only, as any other answer.
bool IsRefusal(const XmlRpcResponseMethod& answer) {
    if (!answer.IsFault()) {
        return false;
    }
    const auto* fault = dynamic_cast<const FaultResponseMethod*>(&answer);
    return fault != nullptr && fault->GetFaultStruct() != nullptr &&
           fault->GetFaultStruct()->FindAs<XmlRpcValueInt>("faultCode") != nullptr;
}

}  // namespace

void ExtCCManager::MatchAnswer(std::string_view document) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        std::unique_ptr<XmlRpcResponseMethod> answer = it->method->ParseResponse(document);
        if (!answer) {
            continue;
        }
        // A fault names no request, so it goes to the oldest one written: while the exchange
        // answers in order, that is the one it refuses, and its owner learns it now instead of
        // when the request times out.
        const bool refusal = IsRefusal(*answer);
        if (!refusal && answer->GetId() != it->method->GetId()) {
            continue;
        }
        QueueEntry entry = std::move(*it);
        pending_.erase(it);
        if (entry.waiter) {
            entry.waiter->Complete([&](RequestResults& results) {
                StoreAnswer(*answer, results);
                if (entry.phaseFailed) {
                    // The exchange may think the file moved; the file says otherwise.
                    results.first = "FAILED";
                }
            });
        } else {
            if (refusal) {
                answer->SetId(entry.method->GetId());
            }
            answer->execute(*this);
        }
        if (refusal) {
            Trace("RPCProcessing: a fault taken as the answer to %s %llu\n",
                  entry.method->GetMethodName(),
                  static_cast<unsigned long long>(entry.method->GetId()));
            KeepRefused(std::move(entry.method));
        }
        entry.Release();
        SendNext();
        return;
    }
    if (DropLateAnswer(document)) {
        return;
    }
    auto question = std::find_if(pending_.begin(), pending_.end(),
                                 [](const QueueEntry& entry) { return entry.liveness; });
    if (question != pending_.end()) {
        // An answer of another shape than the question's is none the less its answer.
        question->Release();
        pending_.erase(question);
        return;
    }
    Trace("RPCProcessing: a document that answers no pending request was dropped\n");
}

void ExtCCManager::KeepRefused(std::unique_ptr<XmlRpcMethod> method) {
    if (refused_.size() >= kRefusedKept) {
        refused_.pop_front();
    }
    refused_.push_back(std::move(method));
}

bool ExtCCManager::DropLateAnswer(std::string_view document) {
    for (auto it = refused_.begin(); it != refused_.end(); ++it) {
        std::unique_ptr<XmlRpcResponseMethod> answer = (*it)->ParseResponse(document);
        if (!answer || answer->IsFault() || answer->GetId() != (*it)->GetId()) {
            continue;
        }
        // The fault that failed this request was meant for another one; the owner has been told
        // of a failure already, so this answer is not passed on.
        Trace("RPCProcessing: the answer to %s %llu came after a fault had failed it; dropped\n",
              (*it)->GetMethodName(), static_cast<unsigned long long>((*it)->GetId()));
        refused_.erase(it);
        return true;
    }
    return false;
}

void ExtCCManager::StoreAnswer(const XmlRpcResponseMethod& answer, RequestResults& results) {
    if (answer.IsFault()) {
        return;
    }
    results.answered = true;
    switch (answer.GetMethodIndex()) {
        case MethodIndex::Authenticate: {
            const auto* signIn = dynamic_cast<const AuthenticateResponseMethod*>(&answer);
            if (signIn == nullptr || !signIn->HasResult()) {
                return;
            }
            if (signIn->GetResult()) {
                cause_.store(DisconnectCause::Disconnected);
                LinkState expected = LinkState::Connected;
                state_.compare_exchange_strong(expected, LinkState::Ready);
                results.first = "OK";
            } else {
                cause_.store(DisconnectCause::InvalidCredentials);
                results.first = "FAILED";
            }
            results.second = signIn->GetText();
            return;
        }
        case MethodIndex::GetCallGUID:
            if (const auto* guid = dynamic_cast<const GetCallGUIDResponseMethod*>(&answer)) {
                results.first = guid->GetGuid();
            }
            return;
        case MethodIndex::GetFiles:
            if (const auto* files = dynamic_cast<const GetFilesResponseMethod*>(&answer)) {
                results.first = files->JoinedNames();
            }
            return;
        case MethodIndex::FileTransfer:
        case MethodIndex::TransferVoiceMail:
        case MethodIndex::TransferGlobalSpeedDial:
        case MethodIndex::TransferPrsList:
            if (const auto* result = dynamic_cast<const ResultResponseMethod*>(&answer)) {
                results.first = result->Succeeded() ? "OK" : "FAILED";
            }
            return;
        case MethodIndex::GetVoiceMailSize:
        case MethodIndex::GetGlobalSpeedDialInfo:
        case MethodIndex::GetPrsListInfo:
            if (const auto* size = dynamic_cast<const SizeResponseMethod*>(&answer)) {
                results.first = std::to_string(size->GetSize());
            }
            return;
        default:
            return;
    }
}

void ExtCCManager::SendNext() {
    // Wake-up bytes are drained together, so one call writes every queued message the socket
    // takes; the next one goes out only once the socket has taken the previous one whole.
    while (!HasOutput() && !linkLost_) {
        const LinkState state = state_.load();
        if (state != LinkState::Connected && state != LinkState::Ready) {
            return;
        }
        QueueEntry entry;
        {
            MutexGuard lock(queueMutex_);
            if (queue_.empty()) {
                return;
            }
            QueueEntry& next = queue_.front();
            if ((next.uploadFile || next.downloadFile) && AnswerDue()) {
                // The phase reads its start signal straight off the socket: an answer still due
                // (the question whether the exchange is there, a late one) would be taken for it,
                // and the link would be out of step. It begins once they have come or failed.
                if (heldSerial_ != next.serial) {
                    heldSerial_ = next.serial;
                    Trace("RPCProcessing: %s waits for the answers due before its file phase\n",
                          next.method->GetMethodName());
                }
                return;
            }
            entry = std::move(next);
            queue_.pop_front();
        }
        // Taken before the write: once the document is out, its answer may come at any moment.
        entry.sentTime = clock_.Now();
        if (!BuildAndSendXml(entry.method.get())) {
            // A message that cannot be written is dropped, and whoever waits for it released.
            Trace("RPCProcessing: a message that cannot be written was dropped\n");
            if (entry.waiter) {
                entry.waiter->Complete(nullptr);
            }
            entry.Release();
            continue;
        }
        if (entry.uploadFile || entry.downloadFile) {
            phaseTimedOut_ = false;
            bool moved = true;
            if (entry.uploadFile) {
                moved = UploadFile(std::move(entry.uploadFile), entry.length) && moved;
            }
            if (entry.downloadFile) {
                moved = DownloadFile(std::move(entry.downloadFile), entry.length) && moved;
            }
            entry.phaseFailed = !moved;
            if (phaseTimedOut_ && !linkLost_) {
                // The exchange stopped in the middle of the phase (or never began it): what it
                // sends next may be raw bytes or a document, so the link cannot go on.
                WriteLog("[CC] The file phase of %s stalled; the link to %s is ended",
                         entry.method->GetMethodName(), host_.c_str());
                linkLost_ = true;
                lossType_ = FailureType::Timeout;
            }
            // The answer follows the phase, so the request's time runs from its end.
            entry.sentTime = clock_.Now();
        }
        if (entry.method->GetKind() == XmlRpcMethod::KindRequest) {
            pending_.push_back(std::move(entry));
        } else {
            entry.Release();
        }
    }
}

bool ExtCCManager::AnswerDue() const {
    // Only the client's own question is waited for: the exchange answers a file request's
    // phase in its own order, but the question is ours, and may be out at any moment.
    return rxBegin_ != rxEnd_ ||
           std::any_of(pending_.begin(), pending_.end(),
                       [](const QueueEntry& entry) { return entry.liveness; });
}

bool ExtCCManager::BuildAndSendXml(const XmlRpcMethod* method, bool writeNow) {
    if (method == nullptr) {
        return false;
    }
    const size_t mark = out_.size();
    if (!method->toXml(out_)) {
        out_.resize(mark);
        return false;
    }
    if (out_.size() - outStart_ > kMaxPendingOutput) {
        Trace("RPCProcessing: the exchange takes nothing off the link; ending it\n");
        linkLost_ = true;
        return true;
    }
    if (writeNow) {
        Flush();
    }
    return true;
}

void ExtCCManager::Flush() {
    while (outStart_ < out_.size() && !linkLost_) {
        const char* data = out_.data() + outStart_;
        const size_t left = out_.size() - outStart_;
        long written;
        if (ssl_) {
            ERR_clear_error();
            const int result =
                SSL_write(ssl_.get(), data, static_cast<int>(std::min<size_t>(left, 1u << 30)));
            if (result <= 0) {
                const int error = SSL_get_error(ssl_.get(), result);
                if (error == SSL_ERROR_WANT_WRITE) {
                    writeWaitsFor_ = POLLOUT;
                    return;
                }
                if (error == SSL_ERROR_WANT_READ) {
                    writeWaitsFor_ = POLLIN;
                    return;
                }
                Trace("RPCProcessing: TLS write failed (%d, %s)\n", error,
                      TlsContext::TakeErrorText(nullptr).c_str());
                linkLost_ = true;
                return;
            }
            written = result;
        } else {
            written = send(Handle(), data, left, MSG_NOSIGNAL);
            if (written < 0) {
                if (WouldBlock(errno)) {
                    writeWaitsFor_ = POLLOUT;
                    return;
                }
                Trace("RPCProcessing: write failed (%s)\n", std::strerror(errno));
                linkLost_ = true;
                return;
            }
        }
        outStart_ += static_cast<size_t>(written);
    }
    if (outStart_ >= out_.size()) {
        out_.clear();
        outStart_ = 0;
        writeWaitsFor_ = 0;
    }
}

void ExtCCManager::TimeoutScan() {
    const Clock::TimePoint now = clock_.Now();
    const auto limit = Seconds(requestTimeout_.load());
    while (!pending_.empty()) {
        QueueEntry& oldest = pending_.front();
        const int index = oldest.method->GetMethodIndex();
        if (now - oldest.sentTime < limit || index == MethodIndex::Authenticate ||
            index == MethodIndex::SAuthenticate) {
            return;
        }
        QueueEntry entry = std::move(oldest);
        pending_.pop_front();
        if (entry.liveness) {
            // Whether anything came meanwhile is the liveness check's to judge; an answer of
            // another shape than the question's is none the less an answer.
            entry.Release();
            continue;
        }
        Trace("RPCProcessing: Request failed. Method: %s. ID: %llu\n",
              entry.method->GetMethodName(),
              static_cast<unsigned long long>(entry.method->GetId()));
        if (now - lastHeard_ >= limit) {
            // Not a byte for a whole request time-out: ask whether the exchange is still there
            // before the owner hears of the failure, so that the question's time runs from now.
            AskWhetherThere(now);
        }
        // The waiter is released first, so whoever learns of the failure from the owner finds
        // the caller already released.
        if (entry.waiter) {
            entry.waiter->Complete(nullptr);
        }
        OnRequestFailed(entry.method->GetId(), FailureType::Timeout, index);
        entry.Release();
    }
}

void ExtCCManager::AskWhetherThere(Clock::TimePoint now) {
    if (livenessDeadline_ != Clock::TimePoint::max()) {
        return;
    }
    auto question = std::make_unique<GetSystemInfoMethod>();
    question->SetId(Utility::GenerateUniqueNumber());
    QueueEntry entry(std::move(question));
    entry.liveness = true;
    entry.sentTime = now;
    Trace(
        "RPCProcessing: nothing heard from %s for a request time-out; asking whether it is "
        "there\n",
        host_.c_str());
    heardSinceAsked_ = false;
    // The time runs from the question, not from when the socket takes it: an exchange that no
    // longer reads is as silent as one that no longer writes.
    livenessDeadline_ = now + Seconds(requestTimeout_.load());
    if (BuildAndSendXml(entry.method.get())) {
        pending_.push_back(std::move(entry));
    }
}

void ExtCCManager::Heard() {
    lastHeard_ = clock_.Now();
    heardSinceAsked_ = true;
}

void ExtCCManager::CheckLiveness() {
    if (livenessDeadline_ == Clock::TimePoint::max()) {
        return;
    }
    if (heardSinceAsked_) {
        livenessDeadline_ = Clock::TimePoint::max();
        return;
    }
    if (clock_.Now() < livenessDeadline_) {
        return;
    }
    WriteLog("[CC] The exchange %s has sent nothing for two request time-outs; the link is lost",
             host_.c_str());
    linkLost_ = true;
    lossType_ = FailureType::Timeout;
}

void ExtCCManager::FailEntry(QueueEntry& entry, FailureType type) {
    if (entry.waiter) {
        entry.waiter->Complete(nullptr);
    }
    if (entry.method && entry.method->GetId() != 0 && !entry.liveness) {
        OnRequestFailed(entry.method->GetId(), type, -1);
    }
    entry.Release();
}

void ExtCCManager::FailAllRequests(FailureType type) {
    for (;;) {
        QueueEntry entry;
        {
            MutexGuard lock(queueMutex_);
            if (queue_.empty()) {
                break;
            }
            entry = std::move(queue_.front());
            queue_.pop_front();
        }
        // Reported without the queue lock: the owner may queue from its handler.
        FailEntry(entry, type);
    }
    while (!pending_.empty()) {
        QueueEntry entry = std::move(pending_.front());
        pending_.pop_front();
        FailEntry(entry, type);
    }
}

void ExtCCManager::OnRequestFailed(uint64_t id, FailureType type, int /*methodIndex*/) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnRequestFailed(id, static_cast<int>(type), FailureText(static_cast<int>(type)));
    }
}

void ExtCCManager::ShutdownTls() {
    if (ssl_) {
        // The close notice is sent if the socket takes it; the peer's answer is not awaited.
        if (SSL_shutdown(ssl_.get()) == 0) {
            SSL_shutdown(ssl_.get());
        }
        ERR_clear_error();
        ssl_.reset();
    }
}

void ExtCCManager::LoseLink(FailureType type) {
    FailAllRequests(type);
    OnDisconnected();
}

void ExtCCManager::OnDisconnected() {
    const LinkState state = state_.load();
    const DisconnectCause cause = cause_.load();
    Trace("OnDisconnected: State: %d %s. Cause: %d\n", static_cast<int>(state), host_.c_str(),
          static_cast<int>(cause));
    ShutdownTls();
    socket_.reset();
    rxBegin_ = rxEnd_ = rxScan_ = 0;
    skipping_ = false;
    out_.clear();
    outStart_ = 0;
    writeWaitsFor_ = 0;
    linkLost_ = false;
    lossType_ = FailureType::ClosedRemotely;
    phaseTimedOut_ = false;
    refused_.clear();
    livenessDeadline_ = Clock::TimePoint::max();
    heardSinceAsked_ = false;
    if (owner_ != nullptr) {
        owner_->OnDisconnected(static_cast<int32_t>(cause));
    }
    std::vector<std::shared_ptr<TimedEvent>> waiting;
    {
        MutexGuard lock(idleMutex_);
        MutexGuard queueLock(queueMutex_);
        state_.store(LinkState::Idle);
        waiting.swap(idleWaiters_);
    }
    // Queued while the link was ending: the queue's lock has seen Idle since, so nothing
    // follows these.
    FailAllRequests(FailureType::ClosedLocally);
    for (const std::shared_ptr<TimedEvent>& ended : waiting) {
        ended->Set();
    }
}

// ---- raw file phases ----

int ExtCCManager::PhaseStallSeconds() const {
    return std::min(kPhaseStallSeconds, std::max(requestTimeout_.load(), 1));
}

ExtCCManager::WaitResult ExtCCManager::WaitSocket(short events, int seconds) {
    const Clock::TimePoint deadline = clock_.Now() + Seconds(seconds);
    for (;;) {
        pollfd entries[2];
        nfds_t count = 0;
        entries[count++] = pollfd{Handle(), events, 0};
        if (wakeHandle_ >= 0) {
            entries[count++] = pollfd{wakeHandle_, POLLIN, 0};
        }
        const int ready = poll(entries, count, PollTimeout(deadline));
        if (ready < 0 && errno != EINTR) {
            return WaitResult::Stopped;
        }
        if (ready > 0 && count > 1 && entries[1].revents != 0) {
            DrainWakeups();
        }
        if (!running_.load() || cancelled_.load() || state_.load() == LinkState::Closing) {
            return WaitResult::Stopped;
        }
        if (ready > 0 && entries[0].revents != 0) {
            return WaitResult::Ready;
        }
        if (clock_.Now() >= deadline) {
            phaseTimedOut_ = true;
            return WaitResult::TimedOut;
        }
    }
}

bool ExtCCManager::ReceiveSignal(char (&signal)[kSignalSize + 1], int seconds) {
    std::memset(signal, 0, sizeof signal);
    for (;;) {
        const WaitResult wait = WaitSocket(POLLIN, seconds);
        if (wait != WaitResult::Ready) {
            Trace("Raw phase: no signal from the exchange (%s)\n",
                  wait == WaitResult::TimedOut ? "timed out" : "stopped");
            return false;
        }
        const long received = recv(Handle(), signal, kSignalSize, 0);
        if (received > 0) {
            Heard();
            return true;
        }
        if (received < 0 && WouldBlock(errno)) {
            continue;
        }
        linkLost_ = true;
        return false;
    }
}

bool ExtCCManager::SendRaw(const char* data, size_t length) {
    size_t sent = 0;
    while (sent < length) {
        const long result = send(Handle(), data + sent, length - sent, MSG_NOSIGNAL);
        if (result > 0) {
            sent += static_cast<size_t>(result);
            continue;
        }
        if (result < 0 && WouldBlock(errno)) {
            if (WaitSocket(POLLOUT, PhaseStallSeconds()) != WaitResult::Ready) {
                return false;
            }
            continue;
        }
        linkLost_ = true;
        return false;
    }
    return true;
}

bool ExtCCManager::FlushBeforePhase() {
    // The request document must be on the wire whole before raw bytes follow it.
    while (HasOutput() && !linkLost_) {
        Flush();
        if (HasOutput() && !linkLost_ &&
            WaitSocket(writeWaitsFor_, requestTimeout_.load()) != WaitResult::Ready) {
            return false;
        }
    }
    return !linkLost_;
}

bool ExtCCManager::ReceiveStart(char (&signal)[kSignalSize + 1]) {
    if (!FlushBeforePhase()) {
        return false;
    }
    // The exchange may take its time to begin, as it may to answer; a start that never comes
    // leaves the link in step, and the request waits for its answer as any other.
    if (!ReceiveSignal(signal, requestTimeout_.load())) {
        phaseTimedOut_ = false;
        return false;
    }
    return std::strcmp(signal, "OK") == 0;
}

bool ExtCCManager::UploadFile(FileHandle file, int64_t length) {
    bool result = false;
    char signal[kSignalSize + 1];
    if (ReceiveStart(signal)) {
        result = true;
        char block[kBlockSize];
        int64_t left = length;
        while (left > 0) {
            const size_t size = static_cast<size_t>(std::min<int64_t>(left, kBlockSize));
            const size_t read = std::fread(block, 1, size, file.get());
            if (read == 0 || !SendRaw(block, read) || !ReceiveSignal(signal, PhaseStallSeconds())) {
                result = false;
                break;
            }
            left -= static_cast<int64_t>(read);
        }
    }
    if (!result) {
        Trace("Upload Failed: %lld bytes\n", static_cast<long long>(length));
    }
    file.reset();
    return result;
}

bool ExtCCManager::DownloadFile(FileHandle file, int64_t length) {
    bool result = false;
    char signal[kSignalSize + 1];
    if (ReceiveStart(signal) && SendRaw("READY", 5)) {
        result = true;
        bool written = true;
        char block[kBlockSize];
        int64_t left = length;
        while (left > 0) {
            // Each wait is for the next byte: a slow exchange may take long in all, a stalled
            // one fails within the stall time. Nothing after a stall is taken for the file.
            if (WaitSocket(POLLIN, PhaseStallSeconds()) != WaitResult::Ready) {
                result = false;
                break;
            }
            const size_t size = static_cast<size_t>(std::min<int64_t>(left, kBlockSize));
            const long received = recv(Handle(), block, size, 0);
            if (received < 0 && WouldBlock(errno)) {
                continue;
            }
            if (received <= 0) {
                linkLost_ = true;
                result = false;
                break;
            }
            Heard();
            if (!SendRaw("OK", 2)) {
                result = false;
                break;
            }
            // A failed write still takes the rest of the file off the link, which stays in step.
            if (written && std::fwrite(block, 1, static_cast<size_t>(received), file.get()) !=
                               static_cast<size_t>(received)) {
                written = false;
            }
            left -= received;
        }
        // The caller puts the file in place of the old one only when it is whole on the disk.
        written = written && std::fflush(file.get()) == 0 && fsync(fileno(file.get())) == 0;
        result = result && written;
    }
    if (!result) {
        Trace("Download Failed: %lld bytes\n", static_cast<long long>(length));
    }
    file.reset();
    return result;
}

// ---- what a signed-in link forwards ----

void ExtCCManager::OnGetExtensionResponse(bool, const std::string&) {}

void ExtCCManager::OnCallArrived(uint64_t id, const PartyInfo& from, const PartyInfo& to,
                                 uint64_t origCallId, const XmlRpcValue* ext,
                                 const std::string& callGuid) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCallArrived(id, from, to, origCallId, ext, callGuid);
    }
}

void ExtCCManager::OnCallStateChanged(uint64_t id, int state, int errorCode) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCallStateChanged(id, state, errorCode);
    }
}

void ExtCCManager::OnMessagePlayed(uint64_t id) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnMessagePlayed(id);
    }
}

void ExtCCManager::OnDTMFInjected(uint64_t id) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnDTMFInjected(id);
    }
}

void ExtCCManager::OnDtmfDigitReceived(uint64_t id, char digit) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnDtmfDigitReceived(id, digit);
    }
}

void ExtCCManager::OnCallHeld(uint64_t id, bool held, bool flag) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCallHeld(id, held, flag);
    }
}

void ExtCCManager::OnCallParked(uint64_t id, const std::string& text, bool parked) {
    if (owner_ != nullptr) {
        owner_->OnCallParked(id, text, parked);
    }
}

void ExtCCManager::OnSubscribeResponse(uint64_t id, bool result, int code) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnSubscribeResponse(id, result, code);
    }
}

void ExtCCManager::OnMailArrived(uint64_t id, const PartyInfo& sender, const std::string& time,
                                 int duration, int mailId) {
    if (owner_ != nullptr) {
        owner_->OnMailArrived(id, sender, time, duration, mailId);
    }
}

void ExtCCManager::OnCDRArrived(uint64_t id, int number, const CdrInfo& record,
                                const CdrStatistics* statistics) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCDRArrived(id, number, record, statistics);
    }
}

void ExtCCManager::OnDialogArrived(uint64_t id, const DialogInfoList& dialogs) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnDialogArrived(id, dialogs);
    }
}

void ExtCCManager::OnPresenceListArrived(uint64_t id, bool dndPresent, int dnd, bool fwdPresent,
                                         int fwd, bool cwPresent, int cw, bool statusPresent,
                                         const std::string& status) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        const std::string copy = status;
        owner->OnPresenceListArrived(id, dndPresent, dnd, fwdPresent, fwd, cwPresent, cw,
                                     statusPresent, copy);
    }
}

void ExtCCManager::OnExtListArrived(uint64_t id, const ExtListEntryList& extensions) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnExtListArrived(id, extensions);
    }
}

void ExtCCManager::OnCallOriginated(uint64_t id, const std::string& ext, const PartyInfo& from,
                                    const PartyInfo& to, const std::string& pattern) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCallOriginated(id, ext, from, to, pattern);
    }
}

void ExtCCManager::OnCallOriginatedEx(uint64_t id, const std::string& ext, const PartyInfo& from,
                                      const PartyInfo& to, const std::string& pattern,
                                      const std::string& dialedNumber) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnCallOriginatedEx(id, ext, from, to, pattern, dialedNumber);
    }
}

void ExtCCManager::OnMWIListArrived(uint64_t id, const MwiInfoList& entries) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnMWIListArrived(id, entries);
    }
}

void ExtCCManager::OnVMListArrived(uint64_t id, const VoiceMailInfoList& messages) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnVMListArrived(id, messages);
    }
}

void ExtCCManager::OnFault(uint64_t id, int code, const std::string& text) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnRequestFailed(id, code, text);
    }
}

void ExtCCManager::OnCallsListArrived(uint64_t id, const std::string& text,
                                      const ActiveCallInfoList& calls) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        // The owner's window may take a while; the answers made so far go out first.
        if (HasOutput()) {
            Flush();
        }
        owner->SendCallsList(id, text, calls);
    }
}

void ExtCCManager::OnCallIsSplit(uint64_t id, uint64_t firstCallId, const PartyInfo& firstParty,
                                 uint64_t secondCallId, const PartyInfo& secondParty) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        if (firstCallId == 0 || secondCallId == 0 || firstCallId == secondCallId) {
            firstCallId = 0;
            secondCallId = 0;
        }
        owner->OnCallIsSplit(id, firstCallId, firstParty, secondCallId, secondParty);
    }
}

void ExtCCManager::OnUpdateCustomOnlineStatus(uint64_t id, const std::string& extension,
                                              const std::string& status, const std::string& note) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnUpdateCustomOnlineStatus(id, extension, status, note);
    }
}

void ExtCCManager::OnIMArrived(uint64_t id, const std::string& from, const PartyInfo& contact,
                               const PartyInfo& to, const MsgContent& content) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnIMArrived(id, from, contact, to, content);
    }
}

void ExtCCManager::OnResponseIM(uint64_t id, int a, int b) {
    if (IExtCCOwner* owner = ReadyOwner()) {
        owner->OnResponseIM(id, a, b);
    }
}
