/*
 * Drives one toolkit tray icon, which this object makes and owns, behind the notification-area
 * interface. The constructor wires the icon's signals to Report with CHalyxTrayIcon's mouse codes,
 * and the setters pass straight through to the icon. Showing and messaging first check
 * availability or visibility and report the outcome through their return value.
 */
#include "shell/QtNotificationArea.h"

#include <QSystemTrayIcon>

#include "shell/CHalyxTrayIcon.h"

QtNotificationArea::QtNotificationArea() : icon_(std::make_unique<QSystemTrayIcon>()) {
    // Capturing this holds because the icon, and with it the connection, is destroyed with this
    // object.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                             case QSystemTrayIcon::Context:
                                 Report(CHalyxTrayIcon::kRButtonUp);
                                 break;
                             case QSystemTrayIcon::DoubleClick:
                                 Report(CHalyxTrayIcon::kLButtonDblClk);
                                 break;
                             case QSystemTrayIcon::Trigger:
                                 Report(CHalyxTrayIcon::kLButtonUp);
                                 break;
                             case QSystemTrayIcon::MiddleClick:
                                 Report(CHalyxTrayIcon::kMButtonUp);
                                 break;
                             // Any other reason, such as an unknown one, reports nothing.
                             default:
                                 break;
                         }
                     });
    QObject::connect(icon_.get(), &QSystemTrayIcon::messageClicked,
                     [this] { Report(CHalyxTrayIcon::kBalloonUserClick); });
}

QtNotificationArea::~QtNotificationArea() = default;

bool QtNotificationArea::IsAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtNotificationArea::SupportsMessages() const {
    return QSystemTrayIcon::supportsMessages();
}

bool QtNotificationArea::SetVisible(bool visible) {
    // Showing without a tray fails up front, while hiding always goes through.
    if (visible && !IsAvailable()) {
        return false;
    }
    icon_->setVisible(visible);
    // True only when the icon ended up in the asked state, so false if the platform ignored
    // setVisible.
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
    // A hidden icon cannot show a notice, so nothing is sent; SupportsMessages is not checked
    // here.
    if (!icon_->isVisible()) {
        return false;
    }
    QSystemTrayIcon::MessageIcon kind = QSystemTrayIcon::NoIcon;
    // Codes 1 to 3 pick information, warning and critical; 0 or any other value shows no icon.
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
        default:
            break;
    }
    icon_->showMessage(title, text, kind, timeoutMs);
    return true;
}
