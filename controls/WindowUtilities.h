#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QRect>
#include <Qt>
#include <cstdint>
#include <string>

class QWidget;

// What a registered window class gives the windows made from it: style bits, cursor and
// background.
struct WndClassInfo {
    uint32_t style = 0;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QBrush background;
};

// Registers a window class once per process and returns the name to use; the first
// registration of a name decides its style, cursor and background. GUI thread.
std::string RegisterWndClass(const std::string& name, uint32_t style, Qt::CursorShape cursor,
                             const QBrush& background);
// The class registered under the name; false when there is none.
bool FindWndClass(const std::string& name, WndClassInfo& info);

// A font asked for by its character cell height in pixels (ascent and descent, as a font made
// with a positive height is measured), not by the size of its letters: the largest pixel size
// whose line height stays within the cell.
QFont FontOfCellHeight(const QString& family, int cellHeight, int weight);

// The first control inside area that Tab reaches (in its window's Tab order), shown and enabled;
// null when there is none.
QWidget* FirstTabStopIn(QWidget* area);
// Every such control, in that order.
QList<QWidget*> TabStopsIn(const QWidget* area);
// Whether Tab reaches the control inside area now.
bool IsTabStopIn(const QWidget* area, const QWidget* control);

// The window's client rectangle, or an empty one when there is no window.
QRect GetClientRectOrEmpty(const QWidget* window);

// The frame-top band: a window whose top lies on the top of the main frame's client area
// continues the frame's background. It fills area with the frame colour and paints the gradient
// over the band from 37 pixels above the window's top to 13 below it, lighter towards the
// caption while the top-level frame is active and paler while it is not.
inline const QColor kFrameColour(45, 63, 89);
inline const QColor kFrameActiveTop(81, 113, 162);
inline const QColor kFrameInactiveTop(126, 152, 190);
void PaintFrameTopBand(QPainter& painter, const QRect& area, bool frameActive);
