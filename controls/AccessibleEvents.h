#pragma once

#include <QAccessible>
#include <functional>

class QAccessibleEvent;
class QObject;
class QString;
class QWidget;

// Where the windows' accessibility notices go: to Qt, which hands them on to the desktop's
// assistive technology (a screen reader on the AT-SPI bus) while one listens. While nobody
// listens a notice costs nothing, so the windows ask Listening() before they work anything out.
// A test that reads the windows through QAccessible listens itself: the offscreen platform has no
// assistive technology to turn Qt's notices on. GUI thread.
namespace accessible_events {

using Listener = std::function<void(QAccessibleEvent& event)>;

// Someone hears the notices: Qt's bridge is active, or a listener is set.
bool Listening();
// To the listener when one is set, else to Qt.
void Send(QAccessibleEvent& event);
// Sets the listener (none: Qt alone); returns the one it replaces.
Listener SetListener(Listener listener);

// A notice of that type about the object itself, when someone listens.
void SendAbout(QObject* object, QAccessible::Event type);

// Gives the widget a new accessible name; a name that stays as it was is no news, and nothing is
// told. Qt tells its bridge of the change itself; a listener set here hears it from here.
void Rename(QWidget* widget, const QString& name);

}  // namespace accessible_events
