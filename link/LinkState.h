#pragma once

#include <cstdint>

// Where one exchange link stands.
enum class LinkState : int32_t {
    Idle = 0,        // no link
    Connecting = 1,  // TCP connect (and TLS set-up) under way
    Connected = 2,   // link up, not signed in
    Ready = 3,       // signed in: requests may be sent
    Closing = 4,     // the owner asked the network thread to end the link
};
