#include "link/TlsRefusal.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include "link/DisconnectCause.h"
#include "platform/StringTable.h"

TlsRefusal TlsRefusalOf(const SSL* ssl) {
    if (ssl != nullptr) {
        switch (SSL_get_verify_result(ssl)) {
            case X509_V_OK:
                break;
            case X509_V_ERR_HOSTNAME_MISMATCH:
            case X509_V_ERR_IP_ADDRESS_MISMATCH:
            case X509_V_ERR_EMAIL_MISMATCH:
                return TlsRefusal::OtherName;
            case X509_V_ERR_CERT_HAS_EXPIRED:
            case X509_V_ERR_CERT_NOT_YET_VALID:
                return TlsRefusal::Expired;
            default:
                return TlsRefusal::Untrusted;
        }
    }
    const unsigned long error = ERR_peek_error();
    if (ERR_GET_LIB(error) != ERR_LIB_SSL) {
        return TlsRefusal::None;
    }
    switch (ERR_GET_REASON(error)) {
        // What the record layer makes of a peer that answers a ClientHello in plain text.
        case SSL_R_WRONG_VERSION_NUMBER:
        case SSL_R_PACKET_LENGTH_TOO_LONG:
        case SSL_R_UNKNOWN_PROTOCOL:
        case SSL_R_HTTP_REQUEST:
        case SSL_R_UNEXPECTED_EOF_WHILE_READING:
            return TlsRefusal::NotTls;
        default:
            return TlsRefusal::None;
    }
}

const char* TlsRefusalLogText(TlsRefusal refusal) {
    switch (refusal) {
        case TlsRefusal::Untrusted:
            return "the exchange's certificate is not trusted";
        case TlsRefusal::OtherName:
            return "the exchange's certificate is issued for another name";
        case TlsRefusal::Expired:
            return "the exchange's certificate has expired or is not yet valid";
        case TlsRefusal::NotTls:
            return "the exchange does not speak TLS on this port";
        case TlsRefusal::None:
            break;
    }
    return "the handshake failed";
}

std::string SecureConnectionErrorText(TlsRefusal refusal) {
    constexpr uint32_t kSecureErrorWithReason = 4183;
    constexpr uint32_t kUntrusted = 4184;
    constexpr uint32_t kOtherName = 4185;
    constexpr uint32_t kExpired = 4186;
    constexpr uint32_t kNotTls = 4187;
    uint32_t reason = 0;
    switch (refusal) {
        case TlsRefusal::Untrusted:
            reason = kUntrusted;
            break;
        case TlsRefusal::OtherName:
            reason = kOtherName;
            break;
        case TlsRefusal::Expired:
            reason = kExpired;
            break;
        case TlsRefusal::NotTls:
            reason = kNotTls;
            break;
        case TlsRefusal::None:
            return DisconnectCauseText(
                static_cast<int32_t>(DisconnectCause::SecureConnectionError));
    }
    return strings::Load(kSecureErrorWithReason, {strings::Load(reason)});
}
