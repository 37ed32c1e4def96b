#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "link/DisconnectCause.h"
#include "link/LinkLife.h"
#include "link/TlsContext.h"
#include "link/TlsRefusal.h"
#include "socket/BsdSocket.h"

// The making of a link before the network thread takes it over: the host resolved and the TCP
// connect started, and for a secure link the wait for the connect and the TLS handshake, the
// exchange's certificate verified. The waits end at once when the client is cancelled (the
// life's cancel handle), else at their time-out.
//
// Threads: runs on the connecting thread (SConnect's caller) while the link is still Idle, on a
// socket nobody else touches yet; the cancel it watches is set by any thread. KeepAliveShort is
// for whichever thread holds the socket once the connect has completed.
class LinkConnector {
public:
    // life: the client's, whose cancel ends the waits; it must outlive the connector.
    explicit LinkConnector(const LinkLife& life) : life_(life) {}

    // A non-blocking socket whose connect to host:port has begun; null with the cause when the
    // host cannot be resolved or the connect failed at once.
    std::unique_ptr<BsdSocket> Open(const std::string& host, uint16_t port,
                                    DisconnectCause& cause) const;
    // Waits for a non-blocking connect; false with the cause when it failed or timed out.
    bool WaitConnected(int handle, int timeoutSeconds, DisconnectCause& cause) const;
    // The TLS handshake on a connected socket, the exchange's certificate verified for host;
    // null with the cause when it failed: a secure-connection error when the handshake was
    // refused (why, in refusal), a time-out when it timed out or was cancelled (refusal None).
    SslHandle SSLConnecting(TlsContext& tls, int handle, const std::string& host,
                            int timeoutSeconds, DisconnectCause& cause, TlsRefusal& refusal) const;
    // Keep-alive, with probes short enough that a link whose packets are all dropped ends within
    // a minute even while the console has nothing to say: 30 s quiet, then three probes 10 s
    // apart. Data the exchange does not acknowledge for 90 s ends the link too, which keep-alive
    // alone would never do while something written (the question whether the exchange is there)
    // is still unacknowledged. The question is the first guard; these catch what the kernel sees
    // first.
    static void KeepAliveShort(BsdSocket& socket);

private:
    // Polls the handle for events until the steady deadline or the cancel; 1 ready, 0 timed out,
    // -1 failed or cancelled. The connect runs before the client's clock matters.
    int PollUntilCancelled(int handle, short events,
                           std::chrono::steady_clock::time_point deadline) const;

    const LinkLife& life_;
};
