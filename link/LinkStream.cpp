/*
 * Reads from and closes the link's socket, plain or through TLS. Open installs a message callback
 * that counts the handshake messages the peer sends. Receive resets that count on data and answers
 * Flooded once it passes the limit. Close removes the callback before it shuts TLS down.
 */
#include "link/LinkStream.h"

#include <openssl/err.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "link/LinkTrace.h"

bool LinkStream::WouldBlock(int code) {
    return code == EAGAIN || code == EWOULDBLOCK || code == EINTR;
}

void LinkStream::Open(std::unique_ptr<BsdSocket> socket, SslHandle ssl) {
    socket_ = std::move(socket);
    ssl_ = std::move(ssl);
    handshakesWithoutData_ = 0;
    if (ssl_) {
        SSL_set_msg_callback_arg(ssl_.get(), this);
        SSL_set_msg_callback(ssl_.get(), &LinkStream::OnTlsMessage);
    }
}

void LinkStream::OnTlsMessage(int writing, int /*version*/, int contentType, const void* /*bytes*/,
                              size_t /*length*/, SSL* /*ssl*/, void* stream) {
    // Only handshake records read from the peer count; the ones this side writes do not.
    if (writing == 0 && contentType == SSL3_RT_HANDSHAKE) {
        ++static_cast<LinkStream*>(stream)->handshakesWithoutData_;
    }
}

int LinkStream::Handle() const {
    return socket_ ? static_cast<int>(static_cast<BsdSocket::Handle>(*socket_)) : -1;
}

LinkStream::Read LinkStream::Receive(char* into, size_t plainSize, size_t tlsSize, long& count) {
    if (ssl_) {
        // Cleared first, so that SSL_get_error judges this read alone.
        ERR_clear_error();
        const int result = SSL_read(ssl_.get(), into, static_cast<int>(tlsSize));
        if (result > 0) {
            handshakesWithoutData_ = 0;
        } else if (handshakesWithoutData_ > kMaxHandshakesWithoutData) {
            LinkTrace("RPCProcessing: %d handshake messages without data\n",
                      handshakesWithoutData_);
            ERR_clear_error();
            return Read::Flooded;
        }
        if (result <= 0) {
            const int error = SSL_get_error(ssl_.get(), result);
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ||
                (error == SSL_ERROR_SYSCALL && result < 0 && WouldBlock(errno))) {
                return Read::Again;
            }
            LinkTrace("RPCProcessing: TLS read ended the link (%d, %s)\n", error,
                      TlsContext::TakeErrorText(nullptr).c_str());
            return Read::Ended;
        }
        count = result;
        return Read::Data;
    }
    count = recv(Handle(), into, plainSize, 0);
    if (count < 0 && WouldBlock(errno)) {
        return Read::Again;
    }
    if (count <= 0) {
        LinkTrace("RPCProcessing: read ended the link (%s)\n",
                  count == 0 ? "closed by the exchange" : std::strerror(errno));
        return Read::Ended;
    }
    return Read::Data;
}

void LinkStream::Close() {
    if (ssl_) {
        SSL_set_msg_callback(ssl_.get(), nullptr);
        // A return of 0 means the close notice went out and the peer's has not been read; one more
        // call is made, and the socket is closed whatever it returns.
        if (SSL_shutdown(ssl_.get()) == 0) {
            SSL_shutdown(ssl_.get());
        }
        ERR_clear_error();
        ssl_.reset();
    }
    socket_.reset();
}
