#pragma once

#include <cstdint>
#include <string>

// What the frame's update check needs of the main frame. GUI thread.
class FrameUpdateHost {
public:
    virtual ~FrameUpdateHost() = default;

    // The application's closing flag.
    virtual bool IsClosing() const = 0;
    // A settings sheet or the setup wizard is open.
    virtual bool IsSettingsOpen() const = 0;
    // The update server's address from the general settings, download path included.
    virtual std::string UpdateServerAddress() const = 0;
    // A message box over the active window: the warning icon for a failure, else the
    // information icon.
    virtual void ShowMessageBox(const std::string& title, const std::string& text,
                                bool failure) = 0;
    // The tray's balloon with the information icon.
    virtual void ShowInfoBalloon(const std::string& title, const std::string& text,
                                 int timeoutSeconds) = 0;
    // One of the frame's numbered timers, once.
    virtual void StartFrameTimer(uint32_t id, uint32_t ms) = 0;
    // An updater program lies beside the console to hand a downloaded update to at exit.
    virtual bool HasUpdaterProgram() const = 0;
};
