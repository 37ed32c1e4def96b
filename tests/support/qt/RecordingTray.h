/*
 * Stands in for the tray hooks: tray sets what HasTray and each balloon report, and each hide,
 * balloon and move to or from the tray adds a label to calls, in order.
 */
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "desktop/TrayHooks.h"

// The tray icon as the frame sees it: every call recorded.
class RecordingTray final : public TrayHooks {
public:
    bool HasTray() const override { return tray; }
    void HideIcon() override { calls.push_back("hide icon"); }
    bool ShowBalloonTip(const std::string& text, const std::string&, int, int) override {
        calls.push_back("balloon " + text);
        lastBalloon = text;
        // A balloon is recorded even with no tray; only the result tells that it was not shown.
        return tray;
    }
    std::string GetLastBalloonText() const override { return lastBalloon; }
    void MinimiseToTray(QWidget&) override { calls.push_back("to tray"); }
    void RestoreFromTray(QWidget&) override { calls.push_back("from tray"); }

    bool tray = true;
    std::string lastBalloon;
    std::vector<std::string> calls;
};
