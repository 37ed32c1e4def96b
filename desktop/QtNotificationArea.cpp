/*
 * Adapts the toolkit's tray icon to NotificationArea. The constructor wires the icon's activation
 * and notice-click signals to Report, and starts a timer whose ticks run CheckAvailability, which
 * compares the availability answer with the one seen last. The icon, the answer and the timer are
 * all members the object owns, so the connections made to them end with it.
 */
#include "desktop/QtNotificationArea.h"

#include <QSystemTrayIcon>
#include <QTimer>

#include "desktop/CHalyxTrayIcon.h"

QtNotificationArea::QtNotificationArea()
    : QtNotificationArea(std::make_unique<QSystemTrayIcon>(),
                         [] { return QSystemTrayIcon::isSystemTrayAvailable(); }) {}

QtNotificationArea::QtNotificationArea(std::unique_ptr<QSystemTrayIcon> icon,
                                       std::function<bool()> trayAvailable)
    : icon_(std::move(icon)),
      trayAvailable_(std::move(trayAvailable)),
      poll_(std::make_unique<QTimer>()),
      wasAvailable_(trayAvailable_()) {
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                             case QSystemTrayIcon::Context:
                                 Report(CHalyxTrayIcon::kRButtonUp);
                                 break;
                             case QSystemTrayIcon::Trigger:
                                 Report(CHalyxTrayIcon::kLButtonDblClk);
                                 break;
                             case QSystemTrayIcon::MiddleClick:
                                 Report(CHalyxTrayIcon::kMButtonUp);
                                 break;
                             default:
                                 // A tray that also reports double clicks has reported the first
                                 // click of one already; a second command would undo the first.
                                 break;
                         }
                     });
    QObject::connect(icon_.get(), &QSystemTrayIcon::messageClicked,
                     [this] { Report(CHalyxTrayIcon::kBalloonUserClick); });
    QObject::connect(poll_.get(), &QTimer::timeout, [this] { CheckAvailability(); });
    poll_->start(kAvailabilityPollMs);
}

QtNotificationArea::~QtNotificationArea() = default;

void QtNotificationArea::CheckAvailability() {
    const bool available = trayAvailable_();
    // Only a change from absent to present is reported: the answers false, false, true report
    // once, and a true after true reports nothing; a loss is only recorded.
    const bool returned = available && !wasAvailable_;
    wasAvailable_ = available;
    if (returned) {
        ReportReturned();
    }
}

bool QtNotificationArea::IsAvailable() const {
    return trayAvailable_();
}

bool QtNotificationArea::SupportsMessages() const {
    return QSystemTrayIcon::supportsMessages();
}

bool QtNotificationArea::SetVisible(bool visible) {
    // Showing without a tray fails without touching the icon; hiding is always tried.
    if (visible && !IsAvailable()) {
        return false;
    }
    icon_->setVisible(visible);
    // Asks the toolkit afterwards, so a setVisible that did not take effect answers false.
    return icon_->isVisible() == visible;
}

void QtNotificationArea::SetIcon(const QIcon& icon) {
    icon_->setIcon(icon);
}

void QtNotificationArea::SetToolTip(const QString& text) {
    icon_->setToolTip(text);
}

bool QtNotificationArea::ShowMessage(const QString& title, const QString& text, int icon,
                                     int timeoutMs) {
    // A notice needs the icon shown; a hidden or never shown icon gives false.
    if (!icon_->isVisible()) {
        return false;
    }
    QSystemTrayIcon::MessageIcon kind = QSystemTrayIcon::NoIcon;
    switch (icon) {
        case 1:
            kind = QSystemTrayIcon::Information;
            break;
        case 2:
            kind = QSystemTrayIcon::Warning;
            break;
        case 3:
            kind = QSystemTrayIcon::Critical;
            break;
        // 0 and any number other than 1 to 3 give no icon.
        default:
            break;
    }
    icon_->showMessage(title, text, kind, timeoutMs);
    return true;
}
