/*
 * Builds a link's socket in stages the caller runs in order: Open resolves the host and starts a
 * non-blocking TCP connect, WaitConnected waits for that connect to finish, and SSLConnecting runs
 * the TLS handshake on the connected handle. Each stage reports failure as a null or false result,
 * with a DisconnectCause written through its out-parameter. All waits go through
 * PollUntilCancelled, which watches the socket, the life's cancel handle and a steady-clock
 * deadline together, so a cancel from any thread ends a wait within about a second even without
 * that handle.
 */
#include "link/LinkConnector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "link/LinkTrace.h"

std::unique_ptr<BsdSocket> LinkConnector::Open(const std::string& host, uint16_t port,
                                               DisconnectCause& cause) const {
    sockaddr_in address{};
    // A name that does not resolve is reported as unreachable, as is a failed socket set-up below;
    // in both cases no socket is returned.
    if (!BsdSocket::GetHostByName(host.c_str(), &address)) {
        LinkTrace("Cannot resolve host %s!\n", host.c_str());
        cause = DisconnectCause::HostUnreachable;
        return nullptr;
    }
    address.sin_port = htons(port);

    auto socket = std::make_unique<BsdSocket>(false);
    if (!socket->CreateSocketEx(AF_INET, SOCK_STREAM, IPPROTO_TCP) ||
        !socket->ChangeMode(BsdSocket::kModeNonBlocking)) {
        LinkTrace("SConnect: socket set-up failed: %s\n", BsdSocket::GetLastError().c_str());
        cause = DisconnectCause::HostUnreachable;
        return nullptr;
    }
    const int handle = static_cast<int>(static_cast<BsdSocket::Handle>(*socket));
    // On a non-blocking socket EINPROGRESS is the normal answer, meaning the connect has begun and
    // WaitConnected will see it finish, so only other errors fail here.
    if (connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        const int error = errno;
        LinkTrace("SConnect: connect to %s:%u failed: %s\n", host.c_str(), port,
                  std::strerror(error));
        // A refused connect means the exchange is not listening (yet): say so, and ask for a
        // reconnect, as a connect that never completes does.
        cause = error == ECONNREFUSED ? DisconnectCause::ConnectionRefused
                                      : DisconnectCause::HostUnreachable;
        return nullptr;
    }
    return socket;
}

void LinkConnector::KeepAliveShort(BsdSocket& socket) {
    // The lambda takes each value by copy, so the option gets the address of a live local int;
    // results are ignored, so one option failing leaves the others set.
    const auto set = [&socket](int level, int name, int value) {
        socket.SetSocketOption(level, name, reinterpret_cast<const char*>(&value), sizeof value);
    };
    set(SOL_SOCKET, SO_KEEPALIVE, 1);
    set(IPPROTO_TCP, TCP_KEEPIDLE, 30);
    set(IPPROTO_TCP, TCP_KEEPINTVL, 10);
    set(IPPROTO_TCP, TCP_KEEPCNT, 3);
    set(IPPROTO_TCP, TCP_USER_TIMEOUT, 90 * 1000);
}

int LinkConnector::PollUntilCancelled(int handle, short events,
                                      std::chrono::steady_clock::time_point deadline) const {
    for (;;) {
        if (life_.IsCancelled()) {
            return -1;
        }
        // Rounding up turns a deadline 0.4 ms away into a 1 ms wait instead of a 0 that would
        // report a time-out early; once the deadline has passed, left is 0 or less and the result
        // is 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return 0;
        }
        // Each round waits at most 1000 ms: with 2.5 s left the poll waits 1 s, then left is
        // recomputed, so the slices add up to the deadline while the cancel flag is checked
        // between them.
        pollfd entries[2] = {{handle, events, 0}, {life_.CancelHandle(), POLLIN, 0}};
        const nfds_t count = life_.CancelHandle() >= 0 ? 2 : 1;
        // Without a cancel handle the flag is looked at every second.
        const int ready = poll(entries, count, static_cast<int>(std::min<long long>(left, 1000)));
        // EINTR only repeats the round; any other poll failure returns -1, the same result as a
        // cancel, so callers ask IsCancelled to tell them apart.
        if (ready < 0 && errno != EINTR) {
            return -1;
        }
        // Any revents counts, error and hang-up included, so 1 means the socket needs looking at,
        // not that it succeeded. A wake from the cancel handle alone leaves revents 0 and loops,
        // and the next round's cancel check returns -1; a cancel seen here wins over a ready
        // socket.
        if (ready > 0 && entries[0].revents != 0 && !life_.IsCancelled()) {
            return 1;
        }
    }
}

bool LinkConnector::WaitConnected(int handle, int timeoutSeconds, DisconnectCause& cause) const {
    // A negative time-out is clamped to zero, which makes the first round report 0 at once unless
    // a cancel is already set.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(timeoutSeconds, 0));
    const int ready = PollUntilCancelled(handle, POLLOUT, deadline);
    // A cancel is reported with the same cause as an expired deadline, a connection time-out.
    if (ready == 0 || (ready < 0 && life_.IsCancelled())) {
        cause = DisconnectCause::ConnectionTimeout;
        return false;
    }
    if (ready < 0) {
        cause = DisconnectCause::HostUnreachable;
        return false;
    }
    int error = 0;
    socklen_t size = sizeof error;
    // After POLLOUT the result of the non-blocking connect is read from SO_ERROR: 0 means
    // connected, ECONNREFUSED maps to refused, and anything else to unreachable.
    getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size);
    if (error == 0) {
        return true;
    }
    cause = error == ECONNREFUSED ? DisconnectCause::ConnectionRefused
                                  : DisconnectCause::HostUnreachable;
    return false;
}

SslHandle LinkConnector::SSLConnecting(TlsContext& tls, int handle, const std::string& host,
                                       int timeoutSeconds, DisconnectCause& cause,
                                       TlsRefusal& refusal) const {
    refusal = TlsRefusal::None;
    // Preset so that every null return below that sets no other cause reports a secure-connection
    // error, including a failed poll that was not a cancel and a missing or unnamed certificate.
    cause = DisconnectCause::SecureConnectionError;
    SslHandle ssl = tls.NewConnection(handle, host);
    if (!ssl) {
        LinkTrace("SSLConnecting: no TLS connection: %s\n",
                  TlsContext::TakeErrorText(nullptr).c_str());
        return nullptr;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(timeoutSeconds, 0));
    for (;;) {
        // Emptying the thread's OpenSSL error queue first makes SSL_get_error judge only this
        // SSL_connect call.
        ERR_clear_error();
        const int result = SSL_connect(ssl.get());
        if (result == 1) {
            break;
        }
        const int error = SSL_get_error(ssl.get(), result);
        short events = 0;
        // The handshake says which direction it is blocked on; that event is polled for before
        // SSL_connect is tried again.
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
            cause = DisconnectCause::ConnectionTimeout;
            return nullptr;
        }
        if (ready < 0) {
            // A cancelled wait ends as a cancelled connect does; a failed poll is no answer.
            const bool cancelled = life_.IsCancelled();
            LinkTrace("SSLConnecting: handshake %s\n", cancelled ? "cancelled" : "failed");
            if (cancelled) {
                cause = DisconnectCause::ConnectionTimeout;
            }
            return nullptr;
        }
    }
    // The get1 call takes a reference, which X509_free below releases.
    X509* certificate = SSL_get1_peer_certificate(ssl.get());
    if (certificate == nullptr) {
        LinkTrace("SSLConnecting: the exchange sent no certificate\n");
        return nullptr;
    }
    // With no buffer X509_NAME_oneline allocates each string, and OPENSSL_free releases both
    // whether or not each was made; a certificate whose subject or issuer cannot be formatted
    // fails the connect.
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
