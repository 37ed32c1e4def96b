#pragma once

#include <functional>

#include "frame/FrameUpdateHost.h"
#include "platform/TargetHandle.h"

class CHalyxApp;
class CMainFrame;

// The main frame as its update check sees it: the application's closing flag and settings, the
// frame's tray balloon (and the desktop's notice where there is no tray) and numbered timers, and
// a message box over the active window.
class MainFrameUpdateHost final : public FrameUpdateHost {
public:
    // settingsOpen answers whether the settings sheet or the wizard is open.
    MainFrameUpdateHost(CHalyxApp& app, CMainFrame& frame, TargetHandle frameWindow,
                        std::function<bool()> settingsOpen);

    bool IsClosing() const override;
    bool IsSettingsOpen() const override;
    std::string UpdateServerAddress() const override;
    void ShowMessageBox(const std::string& title, const std::string& text, bool failure) override;
    void ShowInfoBalloon(const std::string& title, const std::string& text,
                         int timeoutSeconds) override;
    void StartFrameTimer(uint32_t id, uint32_t ms) override;
    bool HasUpdaterProgram() const override;

private:
    CHalyxApp& app_;
    CMainFrame& frame_;
    TargetHandle frameWindow_;
    std::function<bool()> settingsOpen_;
};
