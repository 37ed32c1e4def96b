/*
 * Turns a disconnect cause number into its text in the user-interface language.
 */
#include "link/DisconnectCause.h"

#include "platform/StringTable.h"

std::string DisconnectCauseText(int32_t cause) {
    // Any number without a case, such as 2 or Disconnected's 3, falls to the default text.
    switch (static_cast<DisconnectCause>(cause)) {
        case DisconnectCause::ConnectionTimeout:
            return strings::Load(StringId::kConnectionTimeout);
        case DisconnectCause::InvalidCredentials:
            return strings::Load(StringId::kInvalidCredentials);
        case DisconnectCause::SecureConnectionError:
            return strings::Load(StringId::kSecureConnectionError);
        case DisconnectCause::HostUnreachable:
            return strings::Load(StringId::kHostUnreachable);
        case DisconnectCause::ConnectionRefused:
            return strings::Load(StringId::kConnectionRefused);
        default:
            return strings::Load(StringId::kDisconnected);
    }
}
