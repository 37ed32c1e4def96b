#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "tests/support/LoopbackBind.h"

// A loopback peer that takes the connection and reads what arrives, but never answers: a TLS
// handshake or a sign-in sent to it waits for good. It holds the connection until it goes, and
// tells when the first bytes have come (the client is then waiting for its answer) and when the
// client has ended the connection. One that hangs up ends the connection without a word as soon
// as the first bytes have come instead.
class SilentPeer {
public:
    explicit SilentPeer(bool hangsUp = false)
        : listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
          port_(BindToLoopback(listener_)),
          hangsUp_(hangsUp) {
        listen(listener_, 4);
        if (pipe2(stop_, O_CLOEXEC) != 0) {
            stop_[0] = stop_[1] = -1;
        }
        thread_ = std::thread([this] { Serve(); });
    }
    ~SilentPeer() {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(stop_[1], &byte, 1);
        thread_.join();
        close(listener_);
        close(stop_[0]);
        close(stop_[1]);
    }
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;

    uint16_t Port() const { return port_; }

    // Waits up to timeoutMs, a bound only a hang reaches, for the first bytes of a client.
    bool WaitHeard(int timeoutMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        return heardChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [this] { return heard_; });
    }
    // Waits up to timeoutMs, a bound only a hang reaches, for a client to end its connection.
    bool WaitEnded(int timeoutMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        return heardChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [this] { return ended_; });
    }

private:
    void Serve() {
        int connection = -1;
        for (;;) {
            pollfd entries[2] = {{stop_[0], POLLIN, 0},
                                 {connection >= 0 ? connection : listener_, POLLIN, 0}};
            if (poll(entries, 2, -1) < 0) {
                continue;
            }
            if (entries[0].revents != 0) {
                break;
            }
            if (entries[1].revents == 0) {
                continue;
            }
            if (connection < 0) {
                connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                continue;
            }
            char bytes[4096];
            const ssize_t got = recv(connection, bytes, sizeof bytes, 0);
            if (got <= 0) {
                close(connection);
                connection = -1;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    ended_ = true;
                }
                heardChanged_.notify_all();
                continue;
            }
            if (hangsUp_) {
                close(connection);
                connection = -1;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                heard_ = true;
            }
            heardChanged_.notify_all();
        }
        if (connection >= 0) {
            close(connection);
        }
    }

    int listener_;
    uint16_t port_;
    bool hangsUp_;
    int stop_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable heardChanged_;
    bool heard_ = false;
    bool ended_ = false;
    std::thread thread_;
};
