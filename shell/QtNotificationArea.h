#pragma once

#include <memory>

#include "shell/NotificationArea.h"

class QSystemTrayIcon;

// The notification area through the toolkit's tray icon (the desktop's status notifier or the
// X11 system tray). A click reports as a left button release, a double click as a left double
// click, the context request as a right button release, a clicked notice as a balloon click.
class QtNotificationArea final : public NotificationArea {
public:
    QtNotificationArea();
    ~QtNotificationArea() override;

    bool IsAvailable() const override;
    bool SupportsMessages() const override;
    bool SetVisible(bool visible) override;
    void SetIcon(const QIcon& icon) override;
    void SetToolTip(const QString& text) override;
    bool ShowMessage(const QString& title, const QString& text, int icon, int timeoutMs) override;

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
};
