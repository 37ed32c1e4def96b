#include "support/UpdateServer.h"

#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

// Python starts slowly on a loaded machine.
constexpr int kStartWaitMs = 20000;

}  // namespace

UpdateServer::~UpdateServer() {
    Stop();
}

bool UpdateServer::Start(const std::string& keyHex, const std::string& tlsCert,
                         const std::string& tlsKey) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        error_ = std::string("socketpair: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> args = {HALYX_PYTHON, "-B",
                                     HALYX_UPDATE_SERVER_DIR "/update_server.py", "--key", keyHex};
    scheme_ = "http";
    if (!tlsCert.empty()) {
        args.insert(args.end(), {"--tls-cert", tlsCert, "--tls-key", tlsKey});
        scheme_ = "https";
    }
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    channel_ = fds[0];
    if (rc != 0) {
        pid_ = -1;
        error_ = std::string("posix_spawn: ") + std::strerror(rc);
        Stop();
        return false;
    }
    std::string line;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{channel_, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            error_ = "the update server did not start in time";
            Stop();
            return false;
        }
        char buffer[256];
        const ssize_t n = read(channel_, buffer, sizeof buffer);
        if (n <= 0) {
            error_ = "the update server ended at start";
            Stop();
            return false;
        }
        line.append(buffer, static_cast<size_t>(n));
    }
    const nlohmann::json hello =
        nlohmann::json::parse(line.substr(0, line.find('\n')), nullptr, false);
    if (!hello.is_object() || !hello.value("ready", false)) {
        error_ = "unexpected greeting: " + line;
        Stop();
        return false;
    }
    port_ = hello.value("port", 0);
    return true;
}

void UpdateServer::Stop() {
    if (channel_ >= 0) {
        close(channel_);
        channel_ = -1;
    }
    if (pid_ > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
    }
    port_ = 0;
}

std::string UpdateServer::BaseUrl(const std::string& behaviour) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + "/" + behaviour +
           "/dl/protected/Halyx_Update/";
}

std::string UpdateServer::RequestsUrl() const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + "/__requests";
}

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
