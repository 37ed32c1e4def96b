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
