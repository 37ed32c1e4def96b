/*
 * Keeps one link's life: an atomic state that AskToEnd moves to Closing and Ended returns to Idle,
 * a cancel flag backed by an eventfd that wakes any poll, the cancellable waits for the TCP
 * connect and the TLS handshake, and the liveness bookkeeping for quiet links. Callers that want
 * to know when a link is over register a TimedEvent under idleMutex_, and Ended sets every
 * registered event. The cancel flag and the state are atomics, so any thread may touch them, while
 * the liveness fields are plain members.
 */
#include "calls/LinkLife.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "calls/LinkTrace.h"

// A failed eventfd leaves a negative handle, which every user below checks before touching it.
LinkLife::LinkLife() : cancelHandle_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

LinkLife::~LinkLife() {
    if (cancelHandle_ >= 0) {
        close(cancelHandle_);
    }
}

// The weak compare-exchange reloads state on failure and may fail spuriously, hence the loop. The
// state seen before the change is returned, so the caller can tell an Idle link from one already
// closing.
LinkState LinkLife::AskToEnd() {
    LinkState state = state_.load();
    while (state != LinkState::Idle && state != LinkState::Closing &&
           !state_.compare_exchange_weak(state, LinkState::Closing)) {
    }
    return state;
}

std::shared_ptr<TimedEvent> LinkLife::AskToEndAndWatch(Clock& clock) {
    // An event of this caller's own, taken under the lock the link becomes Idle under: a connect
    // that follows the end at once (a reconnect) cannot take the end away from this caller, nor
    // make it wait for the end of the next link.
    auto ended = TimedEvent::Create(clock, true);
    MutexGuard lock(idleMutex_);
    // An Idle link has nothing to end, so no event is registered and null tells the caller not to
    // wait.
    if (AskToEnd() == LinkState::Idle) {
        return nullptr;
    }
    idleWaiters_.push_back(ended);
    return ended;
}

// The waiters are swapped out under the lock but set after it is released, so no Set runs while
// idleMutex_ is held.
void LinkLife::Ended() {
    std::vector<std::shared_ptr<TimedEvent>> waiting;
    {
        MutexGuard lock(idleMutex_);
        state_.store(LinkState::Idle);
        waiting.swap(idleWaiters_);
    }
    for (const std::shared_ptr<TimedEvent>& ended : waiting) {
        ended->Set();
    }
}

// The exchange lets only the first call write; later calls return false. Nothing here reads the
// counter back, so the handle stays readable and any later poll on it wakes at once.
bool LinkLife::Cancel() {
    if (cancelled_.exchange(true)) {
        return false;
    }
    if (cancelHandle_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(cancelHandle_, &one, sizeof one);
    }
    return true;
}

int LinkLife::PollUntilCancelled(int handle, short events,
                                 std::chrono::steady_clock::time_point deadline) const {
    for (;;) {
        if (cancelled_.load()) {
            return -1;
        }
        // Rounding up keeps a sub-millisecond remainder waiting: 0.4 ms left gives 1, not an early
        // time-out.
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
        // An interrupted poll just loops again; the flag and the deadline are then checked afresh.
        if (ready < 0 && errno != EINTR) {
            return -1;
        }
        // Any returned event, including an error or hang-up, counts as ready; the flag is read
        // again so a cancel that arrives together with readiness still wins.
        if (ready > 0 && entries[0].revents != 0 && !cancelled_.load()) {
            return 1;
        }
    }
}

bool LinkLife::WaitConnected(int handle, int timeoutSeconds, DisconnectCause& cause) const {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(timeoutSeconds, 0));
    const int ready = PollUntilCancelled(handle, POLLOUT, deadline);
    // A cancelled wait is reported as a time-out, not as an unreachable host.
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
    // Once the socket is writable, the pending connect error tells success from failure.
    getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size);
    if (error == 0) {
        return true;
    }
    cause = error == ECONNREFUSED ? DisconnectCause::ConnectionRefused
                                  : DisconnectCause::HostUnreachable;
    return false;
}

SslHandle LinkLife::SSLConnecting(TlsContext& tls, int handle, const std::string& host,
                                  int timeoutSeconds, TlsRefusal& refusal) const {
    refusal = TlsRefusal::None;
    SslHandle ssl = tls.NewConnection(handle, host);
    if (!ssl) {
        LinkTrace("SSLConnecting: no TLS connection: %s\n",
                  TlsContext::TakeErrorText(nullptr).c_str());
        return nullptr;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(timeoutSeconds, 0));
    // Each WANT_READ or WANT_WRITE waits for that direction against the same deadline, so the
    // whole handshake, not each step, is held to timeoutSeconds.
    for (;;) {
        // Cleared so SSL_get_error judges only this call's errors.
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
            // Read before the trace empties OpenSSL's error queue.
            refusal = TlsRefusalOf(ssl.get());
            LinkTrace("SSLConnecting: handshake failed: %s\n",
                      TlsContext::TakeErrorText(ssl.get()).c_str());
            return nullptr;
        }
        const int ready = PollUntilCancelled(handle, events, deadline);
        if (ready == 0) {
            LinkTrace("SSLConnecting: handshake timed out\n");
            return nullptr;
        }
        if (ready < 0) {
            LinkTrace("SSLConnecting: handshake %s\n", IsCancelled() ? "cancelled" : "failed");
            return nullptr;
        }
    }
    // get1 takes a reference of its own, released further down. A certificate without a readable
    // subject or issuer also ends the link.
    X509* certificate = SSL_get1_peer_certificate(ssl.get());
    if (certificate == nullptr) {
        LinkTrace("SSLConnecting: the exchange sent no certificate\n");
        return nullptr;
    }
    char* subject = X509_NAME_oneline(X509_get_subject_name(certificate), nullptr, 0);
    char* issuer = X509_NAME_oneline(X509_get_issuer_name(certificate), nullptr, 0);
    const bool named = subject != nullptr && issuer != nullptr;
    if (named) {
        LinkTrace("SSLConnecting. SSL connection using %s\n",
                  SSL_CIPHER_get_name(SSL_get_current_cipher(ssl.get())));
        LinkTrace("SSLConnecting. Subject: %s Issuer: %s\n", subject, issuer);
    }
    OPENSSL_free(subject);
    OPENSSL_free(issuer);
    X509_free(certificate);
    if (!named) {
        return nullptr;
    }
    return ssl;
}

// Only the first loss is kept; later causes are ignored until Start.
void LinkLife::Lose(FailureType type) {
    if (!loss_) {
        loss_ = type;
    }
}

void LinkLife::Heard(Clock::TimePoint now) {
    lastHeard_ = now;
    askedUntil_.reset();
}

// With quiet 30 s and last heard at 100 s, a call at 131 s asks and sets the answer time; calls
// after that return false until Heard clears it.
bool LinkLife::ShouldAsk(Clock::TimePoint now, Clock::Duration quiet,
                         Clock::Duration answerWithin) {
    if (askedUntil_ || now - lastHeard_ < quiet) {
        return false;
    }
    // The time runs from the question, not from when the socket takes it: an exchange that no
    // longer reads is as silent as one that no longer writes.
    askedUntil_ = now + answerWithin;
    return true;
}

// Clears what the last link left, so a new link starts unlost and freshly heard.
void LinkLife::Start(Clock::TimePoint now) {
    loss_.reset();
    lastHeard_ = now;
    askedUntil_.reset();
}
