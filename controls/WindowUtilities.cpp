/*
 * Keeps a process-wide registry of window classes by name, finds a widget's Tab stops by walking
 * its window's focus chain, paints the frame-top gradient and picks fonts by cell height. The
 * registry is a function-local static map, made on first use and shared by every caller.
 */
#include "controls/WindowUtilities.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QWidget>
#include <algorithm>
#include <map>

namespace {

std::map<std::string, WndClassInfo>& Classes() {
    static std::map<std::string, WndClassInfo> classes;
    return classes;
}

}  // namespace

std::string RegisterWndClass(const std::string& name, uint32_t style, Qt::CursorShape cursor,
                             const QBrush& background) {
    // try_emplace leaves an existing entry untouched, so a later registration with other settings
    // still returns the name but changes nothing.
    Classes().try_emplace(name, WndClassInfo{style, cursor, background});
    return name;
}

bool FindWndClass(const std::string& name, WndClassInfo& info) {
    const auto it = Classes().find(name);
    if (it == Classes().end()) {
        return false;
    }
    info = it->second;
    return true;
}

bool IsTabStopIn(const QWidget* area, const QWidget* control) {
    return control != nullptr && area->isAncestorOf(control) &&
           (control->focusPolicy() & Qt::TabFocus) != 0 && control->isVisibleTo(area) &&
           control->isEnabled();
}

QList<QWidget*> TabStopsIn(const QWidget* area) {
    // The window's chain in Tab order; the area's controls need not follow the area in it.
    QList<QWidget*> stops;
    QWidget* start = area->window();
    // The walk starts after the window itself and ends when the chain comes back to it, keeping
    // only the controls that pass IsTabStopIn.
    for (QWidget* next = start->nextInFocusChain(); next != start;
         next = next->nextInFocusChain()) {
        if (IsTabStopIn(area, next)) {
            stops.append(next);
        }
    }
    return stops;
}

QWidget* FirstTabStopIn(QWidget* area) {
    const QList<QWidget*> stops = TabStopsIn(area);
    return stops.isEmpty() ? nullptr : stops.first();
}

QRect GetClientRectOrEmpty(const QWidget* window) {
    return window != nullptr ? window->rect() : QRect();
}

void PaintFrameTopBand(QPainter& painter, const QRect& area, bool frameActive) {
    painter.fillRect(area, kFrameColour);
    // The band is 50 rows tall, starting 37 above the area's top: an area top of 100 gives rows 63
    // to 112, and the gradient reaches the frame colour at the band's bottom.
    const QRect band(area.left(), area.top() - 37, area.width(), 50);
    QLinearGradient gradient(band.topLeft(), band.bottomLeft());
    gradient.setColorAt(0, frameActive ? kFrameActiveTop : kFrameInactiveTop);
    gradient.setColorAt(1, kFrameColour);
    painter.fillRect(band, gradient);
}

QFont FontOfCellHeight(const QString& family, int cellHeight, int weight) {
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(static_cast<QFont::Weight>(weight));
    // A cell of 0 or less still asks for a 1-pixel font.
    int pixels = std::max(1, cellHeight);
    font.setPixelSize(pixels);
    // Shrinks one pixel at a time until the measured height fits the cell, for example from 16
    // down to 13 when a 16-pixel font measures 19 high. It stops at 1 even if that still does not
    // fit.
    while (pixels > 1 && QFontMetrics(font).height() > cellHeight) {
        font.setPixelSize(--pixels);
    }
    return font;
}
