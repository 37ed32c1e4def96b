#pragma once

#include <cstdint>
#include <string>

class CardViewServices;
class DialerServices;

// What the call manager uses of the application shell and the main frame: the frame's timers
// and taskbar, the tray balloon, the closing flag and the panes it embeds. GUI thread only.
class ShellServices {
public:
    enum BalloonIcon : int { kBalloonInfo = 1, kBalloonError = 3 };

    virtual ~ShellServices() = default;

    virtual DialerServices& Dialer() = 0;
    virtual CardViewServices& CardView() = 0;

    // The application's closing flag.
    virtual bool IsClosing() const = 0;

    // The frame's timer 4: once after the given time it sets autoReconnect and connects.
    virtual void StartReconnectTimer(uint32_t ms) = 0;
    // The frame's timer-8 flag and the timer itself.
    virtual bool WantsBalloonTimer() const = 0;
    virtual void StartBalloonTimer(uint32_t ms) = 0;

    virtual void UpdateThumbBar(bool connected) = 0;
    // The taskbar overlay: whether the frame has a taskbar interface, and the disconnected
    // overlay with its shown flag.
    virtual bool HasTaskbar() const = 0;
    virtual bool IsDisconnectedOverlayShown() const = 0;
    virtual void ShowDisconnectedOverlay(const std::string& description) = 0;
    virtual void RemoveDisconnectedOverlay() = 0;

    virtual void ShowBalloonTip(const std::string& text, const std::string& title, int icon,
                                int timeoutSeconds) = 0;

    // Panes the manager reaches through the frame.
    virtual void ClearHistory(int kind) = 0;
    virtual void ReloadMessengerHistory() = 0;
};
