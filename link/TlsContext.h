#pragma once

#include <openssl/ssl.h>

#include <memory>
#include <string>

struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
using SslHandle = std::unique_ptr<SSL, SslFree>;

// The TLS client context of one exchange client: TLS 1.2 at least, and the exchange's
// certificate verified against the system's trust store. The store is found through OpenSSL's
// default paths, so SSL_CERT_FILE or SSL_CERT_DIR (read when the context is made) can name a
// private authority the exchange's certificate was issued by.
class TlsContext {
public:
    TlsContext();
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    // Null when the context could not be made; every secure connect then fails.
    SSL_CTX* Get() const { return context_; }

    // A new connection on the socket handle that checks the certificate against host (its writes
    // never raise SIGPIPE, whatever the process does with that signal): an IPv4
    // address text is compared with the certificate's addresses, anything else with its names
    // (and sent as the server name). Null on failure.
    SslHandle NewConnection(int handle, const std::string& host) const;

    // The text of OpenSSL's oldest queued error (or the verification failure) for traces; the
    // error queue is emptied.
    static std::string TakeErrorText(const SSL* ssl);

private:
    SSL_CTX* context_ = nullptr;
};
