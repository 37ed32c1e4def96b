#pragma once

#include <cstdint>
#include <string>

#include "support/ControlledChild.h"

// The description key and initial value the tests' update server and client share.
inline constexpr const char* kUpdateKeyHex = "00112233445566778899aabbccddeeff";
inline constexpr const char* kUpdateIvHex = "0001020304050607";

// The loopback update server of tools/update_server as a child process. Each test picks the
// server's behaviour through the base address it hands the update client (see BaseUrl). The
// destructor stops the process; should the test process die, the server ends with its standard
// input.
class UpdateServer {
public:
    UpdateServer() = default;
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // Starts the server with the description key (32 hexadecimal digits); with a certificate
    // and its key (PEM files) it speaks https only.
    bool Start(const std::string& keyHex, const std::string& tlsCert = {},
               const std::string& tlsKey = {});
    void Stop();
    uint16_t Port() const { return port_; }
    const std::string& LastError() const { return error_; }

    // The base address the client appends its file names to, for the behaviour given as
    // "key=value,..." pairs (tools/update_server/update_server.py lists them).
    std::string BaseUrl(const std::string& behaviour) const;
    // The requests the server has seen, as JSON text.
    std::string RequestsUrl() const;

    // The updater program's bytes for a size, as the server sends them.
    static std::string UpdaterBytes(size_t size);

private:
    std::string scheme_ = "http";
    ControlledChild server_;
    uint16_t port_ = 0;
    std::string error_;
};
