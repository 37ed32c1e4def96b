#pragma once

#include <string>

class QWidget;

// What the frame's request router, timers and shut-down ask of the tray icon. The frame's own
// tray icon serves it; tests put a recording one in its place. GUI thread.
class TrayHooks {
public:
    virtual ~TrayHooks() = default;

    // The tray icon shows in a notification area; without one, hiding to the tray minimises.
    virtual bool HasTray() const = 0;
    // The icon leaves the notification area (the console is shutting down).
    virtual void HideIcon() = 0;
    // A balloon notice; false when none could be shown. The text is kept as the last one.
    virtual bool ShowBalloonTip(const std::string& text, const std::string& title, int icon,
                                int timeoutSeconds) = 0;
    virtual std::string GetLastBalloonText() const = 0;
    // Hides the window into the tray, and brings it back.
    virtual void MinimiseToTray(QWidget& window) = 0;
    virtual void RestoreFromTray(QWidget& window) = 0;
};
