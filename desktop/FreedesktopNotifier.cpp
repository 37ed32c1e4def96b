#include "desktop/FreedesktopNotifier.h"

#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>

#include "base/WriteLog.h"
#include "resources/Resources.h"

#ifdef HALYX_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUuid>
#endif

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The action every desktop runs when a notice is clicked.
constexpr const char* kDefaultAction = "default";

QString OpenText() {
    return Resources::String(StringId::kOpen);
}

// What the desktop may group or sound the notice by; none where the protocol names no category.
QString CategoryOf(DesktopNotifier::Kind kind) {
    switch (kind) {
        case DesktopNotifier::Kind::Message:
            return QStringLiteral("im.received");
        default:
            return QString();
    }
}

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(const QString& busAddress, QObject* parent)
    : QObject(parent) {
#ifdef HALYX_HAVE_QTDBUS
    if (!busAddress.isEmpty()) {
        busName_ =
            QStringLiteral("halyx-notices-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        connected_ = QDBusConnection::connectToBus(busAddress, busName_).isConnected();
    } else {
        connected_ = QDBusConnection::sessionBus().isConnected();
    }
    if (!connected_) {
        WriteLog("[MAIN] No session bus: the desktop's notices are not used\n");
        return;
    }
    QDBusConnection bus =
        busName_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(busName_);
    // The bus matches signals by their signatures, so each binding names its slot.
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(OnActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(OnClosed(uint, uint)));
    AskCapabilities();
#else
    Q_UNUSED(busAddress);
#endif
}

FreedesktopNotifier::~FreedesktopNotifier() {
#ifdef HALYX_HAVE_QTDBUS
    if (connected_) {
        // The bus's thread holds this object as the receiver of the service's signals, and
        // listens for its end, until told otherwise. A private bus is closed and freed on that
        // thread after the line below, racing with the rest of this object's end: the close
        // unbinds every receiver it still holds, and freeing the bus unhooks every object it
        // listens to, by then perhaps gone. Both undone here, while this object is whole, leave
        // the bus nothing of it. Nothing else listens for this object's end.
        QDBusConnection bus =
            busName_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(busName_);
        bus.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                       SLOT(OnActionInvoked(uint, QString)));
        bus.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                       SLOT(OnClosed(uint, uint)));
        disconnect(this, &QObject::destroyed, nullptr, nullptr);
    }
    if (!busName_.isEmpty()) {
        QDBusConnection::disconnectFromBus(busName_);
    }
#endif
}

void FreedesktopNotifier::AskCapabilities() {
#ifdef HALYX_HAVE_QTDBUS
    QDBusConnection bus =
        busName_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(busName_);
    QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                      QStringLiteral("GetCapabilities"));
    // No notice leaves before the service has said how it reads a body.
    calling_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                QDBusPendingReply<QStringList> reply = *call;
                if (reply.isValid()) {
                    bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
                }
                call->deleteLater();
                calling_ = false;
                SendNext();
            });
#endif
}

bool FreedesktopNotifier::Show(Kind kind, const ShownString& title, const ShownString& text) {
    if (!connected_) {
        return false;
    }
    if (waiting_.find(kind) == waiting_.end()) {
        order_.push_back(kind);
    }
    waiting_[kind] = Waiting{title, text};
    SendNext();
    return true;
}

void FreedesktopNotifier::SendNext() {
#ifdef HALYX_HAVE_QTDBUS
    if (calling_ || order_.empty()) {
        return;
    }
    const Kind kind = order_.front();
    order_.erase(order_.begin());
    const auto found = waiting_.find(kind);
    const Waiting notice = found->second;
    waiting_.erase(found);

    QDBusConnection bus =
        busName_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(busName_);
    // Received texts are shown as they were prepared: never as markup, never huge.
    const QString summary = notice.title.Cut(kMaxTextChars).Text();
    QString body = notice.text.Cut(kMaxTextChars).Text();
    if (bodyMarkup_) {
        body = body.toHtmlEscaped();
    }
    const QString id = QGuiApplication::desktopFileName();
    QVariantMap hints;
    if (!id.isEmpty()) {
        hints.insert(QStringLiteral("desktop-entry"), id);
    }
    const QString category = CategoryOf(kind);
    if (!category.isEmpty()) {
        hints.insert(QStringLiteral("category"), category);
    }
    const auto replaced = shown_.find(kind);
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    notify << QGuiApplication::applicationDisplayName()
           << static_cast<uint>(replaced != shown_.end() ? replaced->second : 0) << id << summary
           << body << QStringList{QString::fromLatin1(kDefaultAction), OpenText()} << hints
           << int(-1);
    calling_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, kind](QDBusPendingCallWatcher* call) {
                QDBusPendingReply<uint> reply = *call;
                if (reply.isValid()) {
                    shown_[kind] = reply.value();
                    refusalLogged_ = false;
                } else if (!refusalLogged_) {
                    // Said once until a notice is taken again, not for every notice of a burst.
                    refusalLogged_ = true;
                    WriteLog("[MAIN] The desktop's notification service took no notice: %s\n",
                             reply.error().message().toUtf8().constData());
                }
                call->deleteLater();
                calling_ = false;
                SendNext();
            });
#endif
}

void FreedesktopNotifier::OnActionInvoked(uint id, const QString& action) {
    if (action != QLatin1String(kDefaultAction)) {
        return;
    }
    // Only the console's own notices: the service tells every listener of every program's.
    for (const auto& [kind, shownId] : shown_) {
        if (shownId == id) {
            ReportActivated(kind);
            return;
        }
    }
}

void FreedesktopNotifier::OnClosed(uint id, uint) {
    for (auto it = shown_.begin(); it != shown_.end(); ++it) {
        if (it->second == id) {
            shown_.erase(it);
            return;
        }
    }
}
