#include "platform/qt/PowerEvents.h"

#ifdef HALYX_HAVE_QTDBUS
#include <QDBusConnection>
#endif

PowerEvents::PowerEvents(QObject* parent) : QObject(parent) {
#ifdef HALYX_HAVE_QTDBUS
    QDBusConnection bus = QDBusConnection::systemBus();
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
        emit Suspending();
    } else {
        emit Resumed();
    }
}
