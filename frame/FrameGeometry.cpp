/*
 * Computes the frame's non-client layout from its window rectangle. This covers the client and
 * caption areas, the eight border zones with their edges and cursors, the caption buttons, the
 * hover band, the grip, the hover menu, and the rectangle a border drag produces. One zone index
 * ties BorderZones, ZoneEdges, ZoneCursor and ZoneSystemEdges together, so their orders must stay
 * alike. The drag functions work on the Edge bits that ZoneEdges returns.
 */
#include "frame/FrameGeometry.h"

namespace FrameGeometry {

namespace {

int Right(const QRect& r) {
    return r.x() + r.width();
}
int Bottom(const QRect& r) {
    return r.y() + r.height();
}

}  // namespace

QRect FromEdges(int left, int top, int right, int bottom) {
    // Right and bottom lie just outside the rectangle, so width is right minus left: edges at 10
    // and 30 give a width of 20.
    return QRect(left, top, right - left, bottom - top);
}

QRect ClientRect(const QRect& window) {
    // For example, a window at (0, 0) of 400 x 300 gives a client from (12, 37) to (388, 288),
    // which is 376 x 251.
    return FromEdges(window.x() + kBorder, window.y() + kCaption, Right(window) - kBorder,
                     Bottom(window) - kBorder);
}

QRect CaptionRect(const QRect& window) {
    // For that window the caption runs from the top down to 32, five pixels above the client's top
    // at 37.
    return FromEdges(window.x(), window.y(), Right(window),
                     ClientRect(window).y() - kCaptionBottomGap);
}

std::array<QRect, kZoneCount> BorderZones(const QRect& window) {
    const int l = window.x();
    const int t = window.y();
    const int r = Right(window);
    const int b = Bottom(window);
    const int z = kZoneThickness;
    // The edge zones leave out the corners, so no point lies in two zones and ZoneAt's first match
    // is the only one.
    return {
        FromEdges(l, t + z, l + z, b - z),  // left
        FromEdges(l + z, t, r - z, t + z),  // top
        FromEdges(r - z, t + z, r, b - z),  // right
        FromEdges(l + z, b - z, r - z, b),  // bottom
        FromEdges(l, t, l + z, t + z),      // top-left
        FromEdges(r - z, t, r, t + z),      // top-right
        FromEdges(l, b - z, l + z, b),      // bottom-left
        FromEdges(r - z, b - z, r, b),      // bottom-right
    };
}

int ZoneAt(const QRect& window, const QPoint& point) {
    const std::array<QRect, kZoneCount> zones = BorderZones(window);
    for (int i = 0; i < kZoneCount; ++i) {
        if (zones[i].contains(point)) {
            return i;
        }
    }
    // A point inside the window but beyond the 4-pixel ring, or outside the window, is in no zone.
    return -1;
}

int ZoneEdges(int zone) {
    static constexpr int kEdges[kZoneCount] = {
        kEdgeLeft,
        kEdgeTop,
        kEdgeRight,
        kEdgeBottom,
        kEdgeLeft | kEdgeTop,
        kEdgeRight | kEdgeTop,
        kEdgeLeft | kEdgeBottom,
        kEdgeRight | kEdgeBottom,
    };
    // Any index outside 0 to 7, including the -1 from ZoneAt, moves no edge.
    return zone >= 0 && zone < kZoneCount ? kEdges[zone] : 0;
}

Qt::CursorShape ZoneCursor(int zone) {
    switch (zone) {
        case 0:
        case 2:
            return Qt::SizeHorCursor;
        case 1:
        case 3:
            return Qt::SizeVerCursor;
        case 4:
        case 7:
            // Top-left and bottom-right share the falling diagonal cursor, and top-right and
            // bottom-left share the rising one.
            return Qt::SizeFDiagCursor;
        case 5:
        case 6:
            return Qt::SizeBDiagCursor;
        default:
            return Qt::ArrowCursor;
    }
}

Qt::Edges ZoneSystemEdges(int zone) {
    const int edges = ZoneEdges(zone);
    Qt::Edges result;
    if ((edges & kEdgeLeft) != 0) {
        result |= Qt::LeftEdge;
    }
    if ((edges & kEdgeRight) != 0) {
        result |= Qt::RightEdge;
    }
    if ((edges & kEdgeTop) != 0) {
        result |= Qt::TopEdge;
    }
    if ((edges & kEdgeBottom) != 0) {
        result |= Qt::BottomEdge;
    }
    return result;
}

std::array<QRect, 4> CaptionButtonRects(const QRect& window, const std::array<QSize, 4>& pictures) {
    std::array<QRect, 4> rects;
    // Buttons are laid out from the right. For a window 300 wide at x 0, button 0 (20 wide) spans
    // 275 to 295, and button 1 ends at 272, three pixels to its left.
    int right = Right(window) - kButtonRightMargin;
    for (size_t i = 0; i < rects.size(); ++i) {
        const QSize size =
            pictures[i].isEmpty() ? QSize(kButtonDefaultSize, kButtonDefaultSize) : pictures[i];
        rects[i] =
            QRect(right - size.width(), window.y() + kButtonTop, size.width(), size.height());
        right -= size.width() + kButtonGap;
    }
    return rects;
}

QRect HoverBand(const QRect& window, int watchLeftInClient) {
    return FromEdges(window.x() + watchLeftInClient, Bottom(window) - kHoverBandHeight,
                     Right(window) - kBorder, Bottom(window));
}

QRect GripArea(const QRect& watch, const QSize& mark) {
    // For example, a watch view at (0, 0) of 200 x 100 with a 7 x 5 mark gives x at 96 less the
    // border, which is 84, y at 102, and a size of 27 x 5.
    return QRect(watch.x() + (watch.width() - mark.width()) / 2 - kBorder, Bottom(watch) + 2,
                 mark.width() + 20, mark.height());
}

QRect HoverMenuRect(const QRect& watch) {
    // The band spans from 68 above the watch view's bottom to 2 below it, 70 pixels in all.
    return FromEdges(watch.x(), Bottom(watch) - 68, Right(watch), Bottom(watch) + 2);
}

QRect TrackRect(const QRect& start, int edges, const QPoint& delta) {
    int left = start.x();
    int top = start.y();
    int right = Right(start);
    int bottom = Bottom(start);
    // Right takes precedence over left, and bottom over top, so no edges value moves both sides of
    // one axis.
    if ((edges & kEdgeRight) != 0) {
        right += delta.x();
    } else if ((edges & kEdgeLeft) != 0) {
        left += delta.x();
    }
    if ((edges & kEdgeBottom) != 0) {
        // For example, a start of (100, 100, 200, 150) dragged by right and bottom with delta (10,
        // -20) ends at right 310 and bottom 230, which is 210 x 130.
        bottom += delta.y();
    } else if ((edges & kEdgeTop) != 0) {
        top += delta.y();
    }
    return FromEdges(left, top, right, bottom);
}

QRect EnforceMinimum(const QRect& tracked, const QRect& start, int edges, const QSize& minimum) {
    int left = tracked.x();
    int top = tracked.y();
    int right = Right(tracked);
    int bottom = Bottom(tracked);
    // If the edges hold no horizontal edge, a rectangle that is too narrow is left as it is; the
    // same holds vertically.
    if (right - left < minimum.width()) {
        if ((edges & kEdgeRight) != 0) {
            right = left + minimum.width();
        } else if ((edges & kEdgeLeft) != 0) {
            left = right - minimum.width();
        }
    }
    if (bottom - top < minimum.height()) {
        if ((edges & kEdgeBottom) != 0) {
            // The height is rebuilt from the start's top or bottom rather than the tracked one.
            // For example, a start top of 100 with a minimum height of 200 gives a bottom of 300.
            bottom = start.y() + minimum.height();
        } else if ((edges & kEdgeTop) != 0) {
            top = Bottom(start) - minimum.height();
        }
    }
    return FromEdges(left, top, right, bottom);
}

}  // namespace FrameGeometry
