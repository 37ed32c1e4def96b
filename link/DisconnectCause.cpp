#include "link/DisconnectCause.h"

#include "platform/StringTable.h"

std::string DisconnectCauseText(int32_t cause) {
    constexpr uint32_t kDisconnected = 2109;
    constexpr uint32_t kConnectionTimeout = 4156;
    constexpr uint32_t kInvalidCredentials = 4157;
    constexpr uint32_t kSecureConnectionError = 4158;
    constexpr uint32_t kHostUnreachable = 4159;
    constexpr uint32_t kConnectionRefused = 4172;
    switch (static_cast<DisconnectCause>(cause)) {
        case DisconnectCause::ConnectionTimeout:
            return strings::Load(kConnectionTimeout);
        case DisconnectCause::InvalidCredentials:
            return strings::Load(kInvalidCredentials);
        case DisconnectCause::SecureConnectionError:
            return strings::Load(kSecureConnectionError);
        case DisconnectCause::HostUnreachable:
            return strings::Load(kHostUnreachable);
        case DisconnectCause::ConnectionRefused:
            return strings::Load(kConnectionRefused);
        default:
            return strings::Load(kDisconnected);
    }
}
