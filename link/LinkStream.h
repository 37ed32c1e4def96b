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
        Data,     // count bytes were read
        Again,    // nothing to read now
        Ended,    // the exchange closed the link, or it failed
        Flooded,  // more than kMaxHandshakesWithoutData handshake messages came without data
    };

    // Handshake messages the exchange may send on a secure link once it is made (session
    // tickets, key updates, requests to renegotiate, which are refused) with no data between
    // them. A real exchange sends a few session tickets and renews its keys now and then
    // between documents; one that sends them without end would keep the link busy with them.
    static constexpr int kMaxHandshakesWithoutData = 32;

    // ssl, when set, has made its handshake.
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
    // OpenSSL's message callback: counts the handshake messages that come.
    static void OnTlsMessage(int writing, int version, int contentType, const void* bytes,
                             size_t length, SSL* ssl, void* stream);

    std::unique_ptr<BsdSocket> socket_;
    SslHandle ssl_;
    // Handshake messages since the link was made or since the last data, whichever came last.
    int handshakesWithoutData_ = 0;
};
