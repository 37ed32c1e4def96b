/*
 * Runs the update server script as a child process started with the shared key. It reads the port
 * from the server's ready greeting and builds the addresses a test hands to the update client.
 * scheme_ chosen in Start decides whether BaseUrl and RequestsUrl say http or https, so both are
 * only meaningful after a successful Start. UpdaterBytes builds the same deterministic file
 * contents on this side for comparison.
 */
#include "support/UpdateServer.h"

#include <openssl/evp.h>

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// Python starts slowly on a loaded machine.
constexpr int kStartWaitMs = 20000;

}  // namespace

UpdateServer::~UpdateServer() {
    Stop();
}

bool UpdateServer::Start(const std::string& keyHex, const std::string& tlsCert,
                         const std::string& tlsKey) {
    std::vector<std::string> args = {HALYX_PYTHON, "-B",
                                     HALYX_UPDATE_SERVER_DIR "/update_server.py", "--key", keyHex};
    // The scheme is reset to http on each Start, so a later start without a certificate does not
    // keep https from an earlier one.
    scheme_ = "http";
    if (!tlsCert.empty()) {
        args.insert(args.end(), {"--tls-cert", tlsCert, "--tls-key", tlsKey});
        scheme_ = "https";
    }
    std::string why;
    const std::optional<nlohmann::json> hello = server_.StartReady(args, kStartWaitMs, why);
    if (!hello) {
        error_ = "the update server did not start: " + why;
        return false;
    }
    // A greeting without "port" leaves port_ at 0.
    port_ = hello->value("port", 0);
    return true;
}

void UpdateServer::Stop() {
    server_.Stop();
    port_ = 0;
}

std::string UpdateServer::BaseUrl(const std::string& behaviour) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + "/" + behaviour +
           "/dl/protected/Halyx_Update/";
}

std::string UpdateServer::RequestsUrl() const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + "/__requests";
}

// Repeats the 32-byte SHA-256 digest of a fixed seed until size bytes are reached, cutting the
// last copy short. For example, size 70 gives 32 + 32 + 6 bytes. Size 0 gives an empty string.
std::string UpdateServer::UpdaterBytes(size_t size) {
    const std::string seed = "halyx updater";
    unsigned char pattern[32];
    unsigned int length = 0;
    EVP_Digest(seed.data(), seed.size(), pattern, &length, EVP_sha256(), nullptr);
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        bytes.append(reinterpret_cast<const char*>(pattern),
                     std::min<size_t>(length, size - bytes.size()));
    }
    return bytes;
}
