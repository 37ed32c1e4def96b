/*
 * Sends accessibility notices to one replaceable listener, kept in a function-local static, or to
 * Qt's updateAccessibility when none is set.
 */
#include "controls/AccessibleEvents.h"

#include <QAccessibleEvent>
#include <QWidget>
#include <utility>

namespace accessible_events {

namespace {

Listener& CurrentListener() {
    static Listener listener;
    return listener;
}

}  // namespace

bool Listening() {
    return CurrentListener() != nullptr || QAccessible::isActive();
}

void Send(QAccessibleEvent& event) {
    if (const Listener& listener = CurrentListener()) {
        listener(event);
        return;
    }
    QAccessible::updateAccessibility(&event);
}

// std::exchange hands back the old listener so that a test can restore it.
Listener SetListener(Listener listener) {
    return std::exchange(CurrentListener(), std::move(listener));
}

void SendAbout(QObject* object, QAccessible::Event type) {
    if (object == nullptr || !Listening()) {
        return;
    }
    QAccessibleEvent event(object, type);
    Send(event);
}

// With no listener only setAccessibleName runs, and Qt informs its bridge; a set listener gets a
// NameChanged event built here.
void Rename(QWidget* widget, const QString& name) {
    if (widget == nullptr || widget->accessibleName() == name) {
        return;
    }
    widget->setAccessibleName(name);
    if (CurrentListener() != nullptr) {
        QAccessibleEvent event(widget, QAccessible::NameChanged);
        CurrentListener()(event);
    }
}

}  // namespace accessible_events
