#include "platform/qt/PowerEvents.h"

#ifdef HALYX_HAVE_QTDBUS
#include <QDBusConnection>
#include <QUuid>
#endif

PowerEvents::PowerEvents(QObject* parent) : QObject(parent) {
    Listen();
}

PowerEvents::PowerEvents(const QString& busAddress, QObject* parent) : QObject(parent) {
#ifdef HALYX_HAVE_QTDBUS
    privateBus_ =
        QStringLiteral("halyx-power-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDBusConnection::connectToBus(busAddress, privateBus_);
#else
    Q_UNUSED(busAddress);
#endif
    Listen();
}

PowerEvents::~PowerEvents() {
#ifdef HALYX_HAVE_QTDBUS
    if (listening_) {
        // As the desktop's notifier does: a private bus is closed and freed on the bus's thread
        // after the line below, racing with the rest of this object's end, so the binding and
        // the bus's watch on this object's end are undone here, while it is whole. Nothing else
        // listens for this object's end.
        QDBusConnection bus =
            privateBus_.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(privateBus_);
        bus.disconnect("org.freedesktop.login1", "/org/freedesktop/login1",
                       "org.freedesktop.login1.Manager", "PrepareForSleep", this,
                       SLOT(OnPrepareForSleep(bool)));
        disconnect(this, &QObject::destroyed, nullptr, nullptr);
    }
    if (!privateBus_.isEmpty()) {
        QDBusConnection::disconnectFromBus(privateBus_);
    }
#endif
}

void PowerEvents::Listen() {
#ifdef HALYX_HAVE_QTDBUS
    QDBusConnection bus =
        privateBus_.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(privateBus_);
    if (bus.isConnected()) {
        // The bus matches the signal by its signature, so its one binding names the slot.
        listening_ = bus.connect("org.freedesktop.login1", "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager", "PrepareForSleep", this,
                                 SLOT(OnPrepareForSleep(bool)));
    }
#endif
}

void PowerEvents::OnPrepareForSleep(bool sleeping) {
    if (sleeping) {
        emit suspending();
    } else {
        emit resumed();
    }
}
