#include "link/TlsContext.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

namespace {

// OpenSSL's socket BIO writes with write(), so a peer that has gone (a reset link, whose end the
// client then tells with a close notice) raises SIGPIPE, which ends any program that has not
// turned it off. This BIO is the socket BIO but for its writes, which are sent with
// MSG_NOSIGNAL: no write of a TLS link raises the signal, on whichever thread and in whichever
// program links the client, without a process-wide setting behind the program's back.
int SendWithoutSignal(BIO* bio, const char* data, int length) {
    const int handle = static_cast<int>(BIO_get_fd(bio, nullptr));
    const ssize_t sent = send(handle, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    BIO_clear_retry_flags(bio);
    if (sent <= 0 && BIO_sock_should_retry(static_cast<int>(sent))) {
        BIO_set_retry_write(bio);
    }
    return static_cast<int>(sent);
}

BIO_METHOD* MakeSocketWithoutSignal() {
    const BIO_METHOD* socket = BIO_s_socket();
    BIO_METHOD* method = BIO_meth_new(
        BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "socket without SIGPIPE");
    if (method == nullptr) {
        return nullptr;
    }
    if (BIO_meth_set_write(method, &SendWithoutSignal) != 1 ||
        BIO_meth_set_read(method, BIO_meth_get_read(socket)) != 1 ||
        BIO_meth_set_puts(method, BIO_meth_get_puts(socket)) != 1 ||
        BIO_meth_set_ctrl(method, BIO_meth_get_ctrl(socket)) != 1 ||
        BIO_meth_set_create(method, BIO_meth_get_create(socket)) != 1 ||
        BIO_meth_set_destroy(method, BIO_meth_get_destroy(socket)) != 1) {
        BIO_meth_free(method);
        return nullptr;
    }
    return method;
}

// Made once for the process and kept to its end: every connection's BIO refers to it.
const BIO_METHOD* SocketWithoutSignal() {
    static BIO_METHOD* const method = MakeSocketWithoutSignal();
    return method;
}

}  // namespace

TlsContext::TlsContext() {
    OPENSSL_init_ssl(0, nullptr);
    context_ = SSL_CTX_new(TLS_client_method());
    if (context_ == nullptr) {
        return;
    }
    bool ok = SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION) == 1 &&
              SSL_CTX_set_default_verify_paths(context_) == 1;
    if (!ok) {
        SSL_CTX_free(context_);
        context_ = nullptr;
        return;
    }
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    // The network thread writes from a buffer that may move between a short write and its retry,
    // and takes partial writes so a long document never has to go out in one piece.
    SSL_CTX_set_mode(context_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // A read hands back after each record that carries no data (a key update, a session ticket)
    // instead of reading on while more come: the network thread's other work (the requests to
    // write, the time-outs) has its turn between them, however fast the exchange sends them.
    SSL_CTX_clear_mode(context_, SSL_MODE_AUTO_RETRY);
    // The exchange cannot make the console run handshake after handshake on a TLS 1.2 link.
    SSL_CTX_set_options(context_, SSL_OP_NO_RENEGOTIATION);
    ERR_clear_error();
}

TlsContext::~TlsContext() {
    SSL_CTX_free(context_);
}

SslHandle TlsContext::NewConnection(int handle, const std::string& host) const {
    if (context_ == nullptr) {
        return nullptr;
    }
    const BIO_METHOD* method = SocketWithoutSignal();
    SslHandle ssl(SSL_new(context_));
    if (!ssl || method == nullptr) {
        return nullptr;
    }
    // Both directions on one BIO that leaves the socket open: the client closes it itself.
    BIO* bio = BIO_new(method);
    if (bio == nullptr) {
        return nullptr;
    }
    BIO_set_fd(bio, handle, BIO_NOCLOSE);
    SSL_set_bio(ssl.get(), bio, bio);
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) {
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl.get()), host.c_str()) != 1) {
            return nullptr;
        }
    } else {
        if (host.empty() || SSL_set1_host(ssl.get(), host.c_str()) != 1 ||
            SSL_set_tlsext_host_name(ssl.get(), host.c_str()) != 1) {
            return nullptr;
        }
    }
    return ssl;
}

std::string TlsContext::TakeErrorText(const SSL* ssl) {
    std::string text;
    if (ssl != nullptr) {
        const long verify = SSL_get_verify_result(ssl);
        if (verify != X509_V_OK) {
            text = X509_verify_cert_error_string(verify);
        }
    }
    const unsigned long code = ERR_get_error();
    if (text.empty() && code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text = buffer;
    }
    ERR_clear_error();
    return text.empty() ? "no error text" : text;
}
