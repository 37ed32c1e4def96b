#pragma once

#include <openssl/ssl.h>

#include <cstdint>
#include <string>

// Why the exchange's secure link was refused, as far as the handshake tells: what the
// verification of its certificate found, or how the peer answered the first TLS message (in
// plain text, or by ending the link); or why the console ended a secure link once it was made.
// A handshake that timed out or was cancelled was not refused and has no reason here.
enum class TlsRefusal : int32_t {
    None = 0,       // no handshake failed, or it failed for none of the reasons below
    Untrusted = 1,  // no trusted authority issued it
    OtherName = 2,
    Expired = 3,
    NotTls = 4,  // the peer answered the ClientHello with something that is not TLS
    NotYetValid = 5,
    WeakKey = 6,     // its key, or its issuer's, is too small for the security level
    WeakDigest = 7,  // signed with a digest too weak for the security level
    Revoked = 8,
    Invalid = 9,  // any other verification failure (a wrong purpose, a bad signature...)
    Ended = 10,   // the peer ended the link during the handshake, without a word
    // Not a refusal of the handshake: the exchange sent handshake messages (key updates, requests
    // to renegotiate) without end and nothing between them, and the link was ended for it.
    HandshakeFlood = 11,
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
