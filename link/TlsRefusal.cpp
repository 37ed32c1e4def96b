/*
 * Turns a failed handshake into one reason and each reason into words. TlsRefusalOf reads the
 * connection's verification result first, and OpenSSL's oldest queued error only when that result
 * is clean or there is no connection. WordsOf gives each reason a string id for the operator and
 * an English text for the log, and both public functions read from it. A reason without a string
 * id falls back to the bare secure-connection error text.
 */
#include "link/TlsRefusal.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>
#include <optional>

#include "link/DisconnectCause.h"
#include "platform/StringTable.h"

TlsRefusal TlsRefusalOf(const SSL* ssl) {
    if (ssl != nullptr) {
        // Any verification result other than X509_V_OK decides the reason here, whatever error is
        // queued. Results not listed below fall to Invalid.
        switch (SSL_get_verify_result(ssl)) {
            case X509_V_OK:
                break;
            case X509_V_ERR_HOSTNAME_MISMATCH:
            case X509_V_ERR_IP_ADDRESS_MISMATCH:
            case X509_V_ERR_EMAIL_MISMATCH:
                return TlsRefusal::OtherName;
            case X509_V_ERR_CERT_HAS_EXPIRED:
                return TlsRefusal::Expired;
            case X509_V_ERR_CERT_NOT_YET_VALID:
                return TlsRefusal::NotYetValid;
            // No chain to an authority the system trusts.
            case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
            case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
            case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
            case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
            case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            case X509_V_ERR_CERT_UNTRUSTED:
            case X509_V_ERR_CERT_REJECTED:
                return TlsRefusal::Untrusted;
            case X509_V_ERR_EE_KEY_TOO_SMALL:
            case X509_V_ERR_CA_KEY_TOO_SMALL:
                return TlsRefusal::WeakKey;
            case X509_V_ERR_CA_MD_TOO_WEAK:
                return TlsRefusal::WeakDigest;
            case X509_V_ERR_CERT_REVOKED:
                return TlsRefusal::Revoked;
            default:
                return TlsRefusal::Invalid;
        }
    }
    // Peeked, not taken, so the error stays queued for whatever reads it next. With an empty queue
    // the code is 0, whose library is not SSL, so the reason is None.
    const unsigned long error = ERR_peek_error();
    if (ERR_GET_LIB(error) != ERR_LIB_SSL) {
        return TlsRefusal::None;
    }
    // Only the SSL library's reasons listed here are named. Any other reason of that library gives
    // None, which reads as the bare error text.
    switch (ERR_GET_REASON(error)) {
        // What the record layer makes of a peer that answers a ClientHello in plain text.
        case SSL_R_WRONG_VERSION_NUMBER:
        case SSL_R_PACKET_LENGTH_TOO_LONG:
        case SSL_R_UNKNOWN_PROTOCOL:
        case SSL_R_HTTP_REQUEST:
            return TlsRefusal::NotTls;
        // A TLS server that drops the client ends the link the same way as a plain one that
        // closes on a message it cannot read: only the end itself is known.
        case SSL_R_UNEXPECTED_EOF_WHILE_READING:
            return TlsRefusal::Ended;
        default:
            return TlsRefusal::None;
    }
}

namespace {

// How each reason reads: its string for the operator and its English text for the log.
struct RefusalWords {
    std::optional<StringId> stringId;  // none: the bare error is shown
    const char* logText;
};

// Each reason maps to its pair. None, or any value outside the enum, leaves the switch and gets no
// string id with the generic log text.
RefusalWords WordsOf(TlsRefusal refusal) {
    switch (refusal) {
        case TlsRefusal::Untrusted:
            return {StringId::kCertificateNotTrusted, "the exchange's certificate is not trusted"};
        case TlsRefusal::OtherName:
            return {StringId::kCertificateOtherName,
                    "the exchange's certificate is issued for another name"};
        case TlsRefusal::Expired:
            return {StringId::kCertificateExpired, "the exchange's certificate has expired"};
        case TlsRefusal::NotYetValid:
            return {StringId::kCertificateNotYetValid,
                    "the exchange's certificate is not yet valid"};
        case TlsRefusal::NotTls:
            return {StringId::kNoTlsOnPort, "the exchange does not speak TLS on this port"};
        case TlsRefusal::WeakKey:
            return {StringId::kCertificateKeyTooSmall,
                    "the exchange's certificate has a key too small for this system's security "
                    "level"};
        case TlsRefusal::WeakDigest:
            return {StringId::kCertificateDigestTooWeak,
                    "the exchange's certificate is signed with a digest too weak for this "
                    "system's security level"};
        case TlsRefusal::Revoked:
            return {StringId::kCertificateRevoked, "the exchange's certificate has been revoked"};
        case TlsRefusal::Invalid:
            return {StringId::kCertificateFailed,
                    "the exchange's certificate failed its verification"};
        case TlsRefusal::Ended:
            return {StringId::kHandshakeEnded, "the exchange ended the link during the handshake"};
        case TlsRefusal::HandshakeFlood:
            return {StringId::kHandshakeFlooded,
                    "the exchange flooded the secure link with handshake messages"};
        case TlsRefusal::None:
            break;
    }
    return {std::nullopt, "the handshake failed"};
}

}  // namespace

const char* TlsRefusalLogText(TlsRefusal refusal) {
    return WordsOf(refusal).logText;
}

std::string SecureConnectionErrorText(TlsRefusal refusal) {
    const std::optional<StringId> reason = WordsOf(refusal).stringId;
    if (!reason) {
        // Without a reason, the text is the one the disconnect cause SecureConnectionError reads
        // as.
        return DisconnectCauseText(static_cast<int32_t>(DisconnectCause::SecureConnectionError));
    }
    // The reason's own string is loaded first and put into the with-reason template; both are in
    // the user-interface language.
    return strings::Load(StringId::kSecureErrorWithReason, {strings::Load(*reason)});
}
