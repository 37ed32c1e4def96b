#pragma once

#include <functional>
#include <memory>

#include "desktop/NotificationArea.h"

class QSystemTrayIcon;
class QTimer;

// The notification area through the toolkit's tray icon (the desktop's status notifier or the
// X11 system tray). The desktop's activation of the icon, a single click (the status notifiers
// of Linux desktops send no double clicks), reports as the left double click that runs the
// default command; the context request as a right button release, a clicked notice as a balloon
// click. The toolkit tells nothing when the tray's host restarts, so the area asks every few
// seconds whether a tray is there and reports the area's return when one is there again.
class QtNotificationArea final : public NotificationArea {
public:
    static constexpr int kAvailabilityPollMs = 3000;

    // By default the toolkit's icon and its answer whether the desktop has a tray; tests give
    // their own.
    QtNotificationArea();
    QtNotificationArea(std::unique_ptr<QSystemTrayIcon> icon, std::function<bool()> trayAvailable);
    ~QtNotificationArea() override;

    bool IsAvailable() const override;
    bool SupportsMessages() const override;
    bool SetVisible(bool visible) override;
    void SetIcon(const QIcon& icon) override;
    void SetToolTip(const QString& text) override;
    bool ShowMessage(const QString& title, const QString& text, int icon, int timeoutMs) override;

    // The poll's tick: a tray that is there again after it was gone is reported as returned.
    void CheckAvailability();

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::function<bool()> trayAvailable_;
    std::unique_ptr<QTimer> poll_;
    bool wasAvailable_;
};
