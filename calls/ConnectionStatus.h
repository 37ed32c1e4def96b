#pragma once

#include <atomic>
#include <cstdint>

// ConnectionState: 0 connecting, 1 disconnecting, 2 disconnected, 3 connected.
namespace ConnectionState {
inline constexpr int32_t Connecting = 0, Disconnecting = 1, Disconnected = 2, Connected = 3;
}

// Where the call manager's link stands and what is to follow its end: the connection state,
// whether the current disconnect was asked for or is to pass without a balloon, and the
// reconnection count. Changed on the GUI thread; any thread may read it.
class ConnectionStatus {
public:
    int32_t State() const { return connectionState_.load(); }
    bool IsConnected() const { return State() == ConnectionState::Connected; }
    bool IsDisconnected() const { return State() == ConnectionState::Disconnected; }
    bool IsDisconnecting() const { return State() == ConnectionState::Disconnecting; }

    // A sign-in is under way; the disconnect that may follow shows its balloon again.
    void BeginConnecting() {
        connectionState_ = ConnectionState::Connecting;
        quietDisconnect_ = false;
    }
    void MarkConnected() { connectionState_ = ConnectionState::Connected; }
    // The link is being ended; user: the operator asked for it, so no reconnection follows.
    void BeginDisconnecting(bool user) {
        userDisconnect_ = user;
        connectionState_ = ConnectionState::Disconnecting;
    }
    void MarkDisconnected() { connectionState_ = ConnectionState::Disconnected; }

    // The current disconnect was asked for (not a failure).
    bool UserDisconnect() const { return userDisconnect_.load(); }
    // The asked-for disconnect has been handled: a later end of the link is a failure again.
    void ClearUserDisconnect() { userDisconnect_ = false; }
    // The coming disconnect (a settings change) passes without a balloon.
    void MarkQuietDisconnect() { quietDisconnect_ = true; }
    bool QuietDisconnect() const { return quietDisconnect_.load(); }

    // 1 after a successful sign-in; each automatic reconnection adds 1; the disconnect balloon is
    // shown only while it is below 2.
    int32_t ReconnectAttempts() const { return reconnectAttempts_.load(); }
    void ResetReconnectAttempts() { reconnectAttempts_ = 1; }
    void CountReconnectAttempt() { reconnectAttempts_ += 1; }
    // The console is shutting down: the end of the link shows no balloon.
    void MarkShuttingDown() { reconnectAttempts_ = 2; }

    // Why the last secure link was refused (a TlsRefusal), told with the end of each link.
    int32_t SecureRefusal() const { return secureRefusal_.load(); }
    void SetSecureRefusal(int32_t refusal) { secureRefusal_ = refusal; }

    // A lost link is re-established automatically.
    bool AutoReconnect() const { return autoReconnect_.load(); }
    void EnableAutoReconnect() { autoReconnect_ = true; }
    // The operator connects or disconnects by hand: no automatic reconnection follows.
    void DisableAutoReconnect() { autoReconnect_ = false; }

private:
    std::atomic<int32_t> connectionState_{ConnectionState::Disconnected};
    std::atomic<bool> autoReconnect_{true};
    std::atomic<int32_t> reconnectAttempts_{1};
    std::atomic<bool> userDisconnect_{false};
    std::atomic<bool> quietDisconnect_{false};
    std::atomic<int32_t> secureRefusal_{0};
};
