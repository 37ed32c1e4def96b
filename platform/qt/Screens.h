#pragma once

#include <QPoint>
#include <QRect>

// Screens and their work areas (the part of a screen that panels and docks leave free).
namespace Screens {

// The work area of the screen under the point, else that of the primary screen; an empty
// rectangle when there is no screen at all.
QRect WorkAreaAt(const QPoint& point);

// The same for the mouse cursor's position.
QRect WorkAreaAtCursor();

}  // namespace Screens
