/*
 * Turns the numeric disconnect cause that the manager reports to its owner into a message text,
 * one per listed cause.
 */
#include "calls/DisconnectCause.h"

const char* DisconnectCauseText(int32_t cause) {
    switch (static_cast<DisconnectCause>(cause)) {
        case DisconnectCause::ConnectionTimeout:
            return "Connection timeout";
        case DisconnectCause::InvalidCredentials:
            return "Invalid username or password";
        case DisconnectCause::SecureConnectionError:
            return "Secure connection error";
        case DisconnectCause::HostUnreachable:
            return "Destination host is unreachable";
        // Refused connects, ordinary ends and any number the enum does not list all get this
        // general text, so no cause goes without one.
        default:
            return "Disconnected";
    }
}
