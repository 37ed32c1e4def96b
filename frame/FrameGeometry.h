#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>
#include <array>

// The main frame's own non-client area as pure functions of its rectangles: the frame draws its
// caption and borders itself, so where the client sits, which border zone sizes which edges,
// where the caption buttons go and how a drag changes the rectangle are computed here. All
// rectangles are in one coordinate system (the screen's, or the window's own with the window at
// the origin); right and bottom edges lie just outside, as QRect::width counts.
namespace FrameGeometry {

inline constexpr int kBorder = 12;
inline constexpr int kCaption = 37;
// Border zones are this thick; corners are squares of it.
inline constexpr int kZoneThickness = 4;
// The caption's bottom lies this far above the client's top.
inline constexpr int kCaptionBottomGap = 5;
// Caption buttons: the right margin, the gap between neighbours, the top margin and the size of
// a button without a picture.
inline constexpr int kButtonRightMargin = 5;
inline constexpr int kButtonGap = 3;
inline constexpr int kButtonTop = 5;
inline constexpr int kButtonDefaultSize = 20;
// A right click in the caption opens its menu up to this far left of the leftmost button.
inline constexpr int kCaptionMenuGap = 5;
inline constexpr int kHoverBandHeight = 12;
inline constexpr int kGripWidth = 27;
inline constexpr int kGripHeight = 5;

// The edges a border zone moves.
enum Edge : int { kEdgeLeft = 1, kEdgeRight = 2, kEdgeTop = 4, kEdgeBottom = 8 };
// The zones by index: edges left, top, right, bottom, then the corners top-left, top-right,
// bottom-left, bottom-right.
inline constexpr int kZoneCount = 8;

// A rectangle from its four edges.
QRect FromEdges(int left, int top, int right, int bottom);

// The client rectangle inside a window rectangle: 12 pixels of border on every side, the
// caption 37 pixels high.
QRect ClientRect(const QRect& window);
// The caption: the window with its bottom 5 pixels above the client's top.
QRect CaptionRect(const QRect& window);

std::array<QRect, kZoneCount> BorderZones(const QRect& window);
// The zone under the point, -1 for none.
int ZoneAt(const QRect& window, const QPoint& point);
// The edges (Edge bits) zone index moves; 0 for none.
int ZoneEdges(int zone);
// The cursor over a zone.
Qt::CursorShape ZoneCursor(int zone);
// The system's resize edges for a zone (the compositor moves the window where the frame may not).
Qt::Edges ZoneSystemEdges(int zone);

// The four caption buttons' rectangles (0 close, 1 maximize, 2 minimize, 3 hide in the tray),
// placed from the right; each is as large as its picture, or 20 x 20 without one.
std::array<QRect, 4> CaptionButtonRects(const QRect& window, const std::array<QSize, 4>& pictures);

// The strip of the bottom border under the watch view, where a resting pointer opens the hover
// menu: from the window's left plus the watch view's left (client coordinates) to 12 pixels
// before the window's right edge.
QRect HoverBand(const QRect& window, int watchLeftInClient);
// Under the middle of the watch view (its rectangle in the same system as the result): the
// three grip marks of the given picture size and the 10-pixel steps between them.
QRect GripArea(const QRect& watch, const QSize& mark);
// Where the hover menu shows: over the watch view's bottom, 70 pixels high, reaching 2 below it.
QRect HoverMenuRect(const QRect& watch);

// The rectangle a drag of the given edges by delta makes of start: right moves when the edges
// hold it, else left; bottom when they hold it, else top.
QRect TrackRect(const QRect& start, int edges, const QPoint& delta);
// The tracked rectangle kept at least minimum large: a narrow rectangle gets its moved
// horizontal edge pulled back (right with the right edge, else left), a low one its moved
// vertical edge (bottom from the start's top, top from the start's bottom).
QRect EnforceMinimum(const QRect& tracked, const QRect& start, int edges, const QSize& minimum);

}  // namespace FrameGeometry
