#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Clock.h"

class CCallControl;
class WorkerLinks;

// The sign-in settings of a connection of the console's own.
struct ConnectionSettings {
    std::string host;
    uint16_t port = 4849;
    int requestTimeout = 30;  // seconds
    std::string user;
    std::string password;
    bool secure = false;
};

// Runs one transfer on a connection of its own: a call control without a window (so it posts
// nothing) signs in with the settings, the transfer runs only when the sign-in succeeded, then
// the link is signed out and the call control deleted. Returns whether the sign-in succeeded.
// Blocks the calling thread (a worker) for the sign-in, the transfer and the sign-out. With
// links, the connection is registered there while it lives, so the owner can cut it short.
bool RunOnSecondConnection(const ConnectionSettings& settings,
                           const std::function<void(CCallControl& control)>& transfer,
                           Clock& clock = Clock::Steady(), WorkerLinks* links = nullptr);
