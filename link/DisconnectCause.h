#pragma once

#include <cstdint>
#include <string>

// Why a link ended, as reported to the owner. Receivers get the number and keep it as it is.
enum class DisconnectCause : int32_t {
    // Every connect starts with this cause: the TCP connect did not complete in time, or the
    // link ended before the sign-in was accepted or refused. It asks for a reconnect.
    ConnectionTimeout = 0,
    InvalidCredentials = 1,  // the exchange refused the sign-in
    Disconnected = 3,        // any end after an accepted sign-in
    SecureConnectionError = 4,
    HostUnreachable = 7,  // the host did not resolve, or the socket could not be set up
    // Nothing listens at the exchange's address and port (yet): told as such, and like a
    // connect that never completes it asks for a reconnect.
    ConnectionRefused = 8,
};

// The text every receiver shows for a cause, in the user-interface language; "Disconnected" for
// any value without one.
std::string DisconnectCauseText(int32_t cause);
