#pragma once

#include <functional>

class QAccessibleEvent;

// What Qt's widgets tell the desktop's screen reader passes here on its way to Qt's bridge, and
// leaves as a reader must hear it:
// - what is typed into or taken out of a password box is told masked, as the box shows it: Qt
//   puts the typed characters themselves in its notices, and a reader speaks them aloud;
// - a text box's caret and selection are told only while the box has the focus and once its focus
//   has been told: a box is filled before it takes the focus, and a reader that hears of the
//   caret of a box that has the focus by the time it asks takes that for the focus itself and
//   never names the box; a box reached by the keyboard selects its text before Qt tells its
//   focus, and a reader speaks the bare text before the box's name;
// - a focus on a list whose row has the focus is told once more for the row, after the list's:
//   Qt tells the list's own focus after the row the list gave it as it took the focus, and a
//   reader hears only the last, so the row was never spoken;
// - a window's activation is told only when it changes, and a menu's not at all: Qt tells the
//   window's again each time its own menu takes the keyboard and gives it back, and the menu's
//   as it opens, and a reader names the window anew for each.
// Installed once by the program (Qt's update handler, which sees every notice); installing
// again changes nothing. GUI thread.
namespace reader_notice_filter {

// Where the notices go once filtered: Qt's bridge, or a test's recorder.
using Sink = std::function<void(QAccessibleEvent& event)>;

void Install();
// What Qt hands the filter: the notice is put right and passed on. Qt hands over nothing while no
// reader listens (as on the offscreen platform), where a test tells it here itself.
void Tell(QAccessibleEvent* event);
// Sets where the filtered notices go (none: Qt's bridge); returns the one it replaces.
Sink SetSink(Sink sink);

}  // namespace reader_notice_filter
