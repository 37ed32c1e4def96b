#pragma once

#include <string>

class QWidget;

// What the frame's request router, timers and shut-down ask of the frame's own chrome (the
// tray icon and the caption). Every operation has a harmless default, so a frame without
// chrome (a test, a desktop without a tray) runs the same requests. GUI thread.
class FrameChrome {
public:
    virtual ~FrameChrome() = default;

    // The tray icon shows in a notification area; without one, hiding to the tray minimises.
    virtual bool HasTray() const { return false; }
    // The icon leaves the notification area (the console is shutting down).
    virtual void HideIcon() {}
    // A balloon notice; false when none could be shown. The text is kept as the last one.
    virtual bool ShowBalloonTip(const std::string& /*text*/, const std::string& /*title*/,
                                int /*icon*/, int /*timeoutSeconds*/) {
        return false;
    }
    virtual std::string GetLastBalloonText() const { return {}; }
    // Hides the window into the tray, and brings it back.
    virtual void MinimiseToTray(QWidget& /*window*/) {}
    virtual void RestoreFromTray(QWidget& /*window*/) {}
    // Frame timer 5: whether the pointer left the application (the caption's hover state).
    virtual void CheckMouseOutside() {}
};
