#pragma once

#include <openssl/ssl.h>

#include <cstddef>
#include <memory>

#include "link/TlsContext.h"
#include "socket/BsdSocket.h"

// The current link's socket and, on a secure link, its TLS connection: what the link reads from
// and closes (the write buffer writes through Handle and Tls).
//
// Threads: opened by SConnect while the network thread leaves the link alone, the network
// thread's from then on; closed by the network thread when the link ends, or by the client's
// destructor once that thread has ended.
class LinkStream {
public:
    enum class Read {
        Data,   // count bytes were read
        Again,  // nothing to read now
        Ended,  // the exchange closed the link, or it failed
    };

    void Open(std::unique_ptr<BsdSocket> socket, SslHandle ssl);
    bool IsOpen() const { return socket_ != nullptr; }
    // -1 when closed.
    int Handle() const;
    // The open socket.
    BsdSocket& Socket() { return *socket_; }
    // Null on a plain link.
    SSL* Tls() const { return ssl_.get(); }
    // Reads into the area: at most plainSize bytes off a plain socket, tlsSize through TLS.
    Read Receive(char* into, size_t plainSize, size_t tlsSize, long& count);
    // Whether TLS holds bytes it has already taken off the socket, which poll() never shows.
    bool TlsPending() const { return ssl_ && SSL_has_pending(ssl_.get()) != 0; }
    // Whether a failed plain read or write (its errno) only has to wait.
    static bool WouldBlock(int code);
    // Sends the TLS close notice if the socket takes it (the peer's answer is not awaited) and
    // closes the socket.
    void Close();

private:
    std::unique_ptr<BsdSocket> socket_;
    SslHandle ssl_;
};
