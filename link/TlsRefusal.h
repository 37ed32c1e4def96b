#pragma once

#include <openssl/ssl.h>

#include <cstdint>
#include <string>

// Why the exchange's secure link was refused, as far as the handshake tells: its certificate is
// not trusted, names another host, is out of its validity period, or the peer does not speak TLS
// at all (it answered in plain text, or ended the link at the first TLS message).
enum class TlsRefusal : int32_t {
    None = 0,  // no handshake failed, or it failed for none of the reasons below
    Untrusted = 1,
    OtherName = 2,
    Expired = 3,
    NotTls = 4,
};

// The reason of a failed handshake on ssl, read from its verification result and OpenSSL's
// oldest queued error (which stays queued). Any thread.
TlsRefusal TlsRefusalOf(const SSL* ssl);

// The reason for the log, in English.
const char* TlsRefusalLogText(TlsRefusal refusal);

// The text of a secure-connection error with its reason, in the user-interface language
// ("Secure connection error: the exchange's certificate is not trusted"); the bare error text
// without one.
std::string SecureConnectionErrorText(TlsRefusal refusal);
