/*
 * Passes each tray request to whatever tray icon the frame holds at the moment of the call. The
 * frame is asked each time instead of the icon being kept, and calls made while it has none do
 * nothing or answer false or empty.
 */
#include "frame/FrameTrayHooks.h"

#include "desktop/CHalyxTrayIcon.h"
#include "frame/CMainFrame.h"

bool FrameTrayHooks::HasTray() const {
    return frame_.TrayIcon() != nullptr && frame_.TrayIcon()->IsInTray();
}

void FrameTrayHooks::HideIcon() {
    if (CHalyxTrayIcon* tray = frame_.TrayIcon()) {
        tray->HideIcon();
    }
}

bool FrameTrayHooks::ShowBalloonTip(const std::string& text, const std::string& title, int icon,
                                    int timeoutSeconds) {
    // A balloon needs the icon to be in the tray. Otherwise the answer is false and the icon is
    // not called.
    return HasTray() &&
           frame_.TrayIcon()->ShowBalloonTip(QString::fromStdString(text),
                                             QString::fromStdString(title), icon, timeoutSeconds);
}

std::string FrameTrayHooks::GetLastBalloonText() const {
    // Gives empty text without an icon; the icon does not need to be in the tray.
    return frame_.TrayIcon() != nullptr ? frame_.TrayIcon()->GetLastBalloonText().toStdString()
                                        : std::string();
}

void FrameTrayHooks::MinimiseToTray(QWidget& window) {
    if (CHalyxTrayIcon* tray = frame_.TrayIcon()) {
        tray->MinimiseToTray(window);
    }
}

void FrameTrayHooks::RestoreFromTray(QWidget& window) {
    if (CHalyxTrayIcon* tray = frame_.TrayIcon()) {
        tray->RestoreFromTray(window);
    }
}
