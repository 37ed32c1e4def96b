#pragma once

#include <chrono>
#include <string>

#include "calls/DisconnectCause.h"
#include "calls/LinkLife.h"
#include "calls/TlsContext.h"
#include "calls/TlsRefusal.h"

// The making of a secure link before the network thread takes it over: the wait for the TCP
// connect and the TLS handshake, the exchange's certificate verified. Both end at once when the
// client is cancelled (the life's cancel handle), else at their time-out.
//
// Threads: runs on the connecting thread (SConnect's caller) while the link is still Idle, on a
// socket nobody else touches yet; the cancel it watches is set by any thread.
class LinkConnector {
public:
    // life: the client's, whose cancel ends the waits; it must outlive the connector.
    explicit LinkConnector(const LinkLife& life) : life_(life) {}

    // Waits for a non-blocking connect; false with the cause when it failed or timed out.
    bool WaitConnected(int handle, int timeoutSeconds, DisconnectCause& cause) const;
    // The TLS handshake on a connected socket, the exchange's certificate verified for host;
    // null when it failed (why, in refusal), timed out or was cancelled.
    SslHandle SSLConnecting(TlsContext& tls, int handle, const std::string& host,
                            int timeoutSeconds, TlsRefusal& refusal) const;

private:
    // Polls the handle for events until the steady deadline or the cancel; 1 ready, 0 timed out,
    // -1 failed or cancelled. The connect runs before the client's clock matters.
    int PollUntilCancelled(int handle, short events,
                           std::chrono::steady_clock::time_point deadline) const;

    const LinkLife& life_;
};
