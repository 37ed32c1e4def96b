/*
 * Holds one OpenSSL client context, TLS 1.2 or later with peer verification against the default
 * trust store, and makes a verifying connection object from it for each socket. TakeErrorText
 * turns OpenSSL's failure state into text. A context that failed to build is left null, and every
 * NewConnection then returns null.
 */
#include "calls/TlsContext.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>

TlsContext::TlsContext() {
    OPENSSL_init_ssl(0, nullptr);
    context_ = SSL_CTX_new(TLS_client_method());
    if (context_ == nullptr) {
        return;
    }
    // Any failed setup step frees the context and leaves it null rather than keeping a half-set
    // one.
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
    // Clears errors that setup left on the thread's queue, so TakeErrorText reports only later
    // ones.
    ERR_clear_error();
}

TlsContext::~TlsContext() {
    SSL_CTX_free(context_);
}

SslHandle TlsContext::NewConnection(int handle, const std::string& host) const {
    if (context_ == nullptr) {
        return nullptr;
    }
    SslHandle ssl(SSL_new(context_));
    if (!ssl || SSL_set_fd(ssl.get(), handle) != 1) {
        return nullptr;
    }
    in_addr address{};
    // An IPv4 literal is checked against the certificate's IP entries; any other text is a host
    // name, checked by name and sent as SNI, and an empty host fails.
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
        // A failed certificate check is reported first, else the oldest queued error; the queue is
        // cleared either way.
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
