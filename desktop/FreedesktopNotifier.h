#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

#include "desktop/DesktopNotifier.h"

class QDBusPendingCallWatcher;

// Notices through the desktop's notification service (org.freedesktop.Notifications) on the
// session bus, or on the bus at an address (a private bus of a test). Each notice names the
// console's desktop file, so the desktop shows its icon and name, and has a default action that
// opens the console. Calls never wait for the service: one call is under way at a time, and what
// waits behind it is only the newest notice of each kind, so a burst costs the desktop one notice
// per kind. Without Qt's bus module nothing is sent. GUI thread.
class FreedesktopNotifier final : public QObject, public DesktopNotifier {
    Q_OBJECT

public:
    // busAddress: empty for the session bus.
    explicit FreedesktopNotifier(const QString& busAddress = QString(), QObject* parent = nullptr);
    ~FreedesktopNotifier() override;

    bool Show(Kind kind, const ShownString& title, const ShownString& text) override;

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnClosed(uint id, uint reason);

private:
    struct Waiting {
        ShownString title;
        ShownString text;
    };

    void AskCapabilities();
    // Sends the oldest waiting notice unless a call is under way.
    void SendNext();

    QString busName_;  // the connection's name in Qt's bus registry
    bool connected_ = false;
    bool calling_ = false;
    bool refusalLogged_ = false;  // the service's refusal is in the log since the last notice
    std::vector<Kind> order_;     // kinds with a notice waiting, oldest first
    std::map<Kind, Waiting> waiting_;
    // Whether the service reads the body as markup (almost all do): then it is escaped.
    bool bodyMarkup_ = true;
    // The service's id of the notice of each kind on screen, so a newer one replaces it.
    std::map<Kind, uint32_t> shown_;
};
