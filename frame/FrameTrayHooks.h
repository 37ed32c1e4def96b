#pragma once

#include <string>

#include "desktop/TrayHooks.h"

class CMainFrame;

// The frame's own tray icon as the router and the shut-down use it: each call goes to the icon
// the frame holds now, and does nothing before the frame has made one. GUI thread.
class FrameTrayHooks final : public TrayHooks {
public:
    explicit FrameTrayHooks(CMainFrame& frame) : frame_(frame) {}

    bool HasTray() const override;
    void HideIcon() override;
    bool ShowBalloonTip(const std::string& text, const std::string& title, int icon,
                        int timeoutSeconds) override;
    std::string GetLastBalloonText() const override;
    void MinimiseToTray(QWidget& window) override;
    void RestoreFromTray(QWidget& window) override;

private:
    CMainFrame& frame_;
};
