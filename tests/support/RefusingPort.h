#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "tests/support/LoopbackBind.h"

// A loopback port that refuses connections: bound but never listening, and kept bound while the
// test runs so that no other test's server can take it in the meantime.
class RefusingPort {
public:
    RefusingPort()
        : handle_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), port_(BindToLoopback(handle_)) {}
    ~RefusingPort() { close(handle_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    uint16_t Port() const { return port_; }

private:
    int handle_;
    uint16_t port_;
};
