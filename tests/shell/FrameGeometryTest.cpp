/*
 * Checks the frame's geometry functions against fixed numbers: client and caption rectangles, the
 * border zone under a point with its edges and cursor, caption button placement, the hover band,
 * grip and menu around the watch view, and edge dragging held to a minimum size. Each function
 * takes rectangles and points and returns values, so the rows can run in any order.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <array>

#include "frame/FrameGeometry.h"

namespace frame_geometry_test {

using namespace FrameGeometry;

namespace {

// The client is inset 12 on the left, right and bottom and 37 at the top, so 900x600 gives
// 876x551. The caption is the window's top 32 rows at full width, wherever the window sits.
TEST(FrameGeometry, ClientAndCaptionLieInsideTheBorders) {
    struct Row {
        QRect window;
        QRect client;
    };
    const Row rows[] = {
        {QRect(0, 0, 900, 600), QRect(12, 37, 876, 551)},
        {QRect(100, 50, 900, 600), QRect(112, 87, 876, 551)},
        {QRect(-30, -20, 640, 540), QRect(-18, 17, 616, 491)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.window.x());
        EXPECT_EQ(ClientRect(row.window), row.client);
        // The caption ends 5 pixels above the client.
        EXPECT_EQ(CaptionRect(row.window),
                  QRect(row.window.topLeft(), QSize(row.window.width(), 32)));
    }
}

// Zones 0 to 3 are the left, top, right and bottom edges, and 4 to 7 are the top-left, top-right,
// bottom-left and bottom-right corners, each within 4 pixels of the window's edge. A result of -1
// means no zone, whether at the right edge 1000, in the client, or deeper in the border.
TEST(FrameGeometry, BorderZonesAreFourPixelsThickWithCornersInTheCorners) {
    const QRect window(100, 50, 900, 600);  // right edge 1000, bottom 650
    struct Row {
        QPoint point;
        int zone;
        int edges;
        Qt::CursorShape cursor;
    };
    const Row rows[] = {
        {{100, 300}, 0, kEdgeLeft, Qt::SizeHorCursor},
        {{103, 300}, 0, kEdgeLeft, Qt::SizeHorCursor},
        {{104, 300}, -1, 0, Qt::ArrowCursor},  // still border, but no longer a zone
        {{500, 50}, 1, kEdgeTop, Qt::SizeVerCursor},
        {{999, 300}, 2, kEdgeRight, Qt::SizeHorCursor},
        {{996, 300}, 2, kEdgeRight, Qt::SizeHorCursor},
        {{500, 649}, 3, kEdgeBottom, Qt::SizeVerCursor},
        {{101, 52}, 4, kEdgeLeft | kEdgeTop, Qt::SizeFDiagCursor},
        {{998, 51}, 5, kEdgeRight | kEdgeTop, Qt::SizeBDiagCursor},
        {{102, 647}, 6, kEdgeLeft | kEdgeBottom, Qt::SizeBDiagCursor},
        {{999, 649}, 7, kEdgeRight | kEdgeBottom, Qt::SizeFDiagCursor},
        {{1000, 300}, -1, 0, Qt::ArrowCursor},  // outside
        {{500, 300}, -1, 0, Qt::ArrowCursor},   // client
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.point.x() << "," << row.point.y());
        const int zone = ZoneAt(window, row.point);
        EXPECT_EQ(zone, row.zone);
        EXPECT_EQ(ZoneEdges(zone), row.edges);
        EXPECT_EQ(ZoneCursor(zone), row.cursor);
    }
    // ZoneSystemEdges maps a zone to Qt's edges: zone 7 gives right and bottom, zone 0 gives left
    // alone.
    EXPECT_EQ(ZoneSystemEdges(7), Qt::RightEdge | Qt::BottomEdge);
    EXPECT_EQ(ZoneSystemEdges(0), Qt::Edges(Qt::LeftEdge));
}

// Buttons line up right to left, with their tops at 55, 5 below the window's top. The first ends
// at 995, 5 inside the right edge, and each next one ends 3 pixels left of the last: 975-3-24 =
// 948 and 948-3-20 = 925.
TEST(FrameGeometry, CaptionButtonsLineUpFromTheRight) {
    const QRect window(100, 50, 900, 600);
    // The minimize picture is missing: it takes 20 x 20.
    const std::array<QSize, 4> pictures{QSize(20, 20), QSize(24, 18), QSize(), QSize(20, 20)};
    const std::array<QRect, 4> rects = CaptionButtonRects(window, pictures);
    EXPECT_EQ(rects[0], QRect(975, 55, 20, 20));
    EXPECT_EQ(rects[1], QRect(948, 55, 24, 18));
    EXPECT_EQ(rects[2], QRect(925, 55, 20, 20));
    EXPECT_EQ(rects[3], QRect(902, 55, 20, 20));
}

// The band fills the 12 rows below the client, from x 318 to 888. The menu is 70 rows tall and
// ends at 590, and the grip is a strip 27 wide and 6 tall at y 590.
TEST(FrameGeometry, HoverBandGripAndMenuFollowTheWatchView) {
    const QRect window(0, 0, 900, 600);
    // The watch view at client x 306: the band runs from there to 12 before the right edge.
    EXPECT_EQ(HoverBand(window, 12 + 306), QRect(318, 588, 570, 12));
    // The watch view in window coordinates: 570 wide, down to the client's bottom.
    const QRect watch(318, 37, 570, 551);
    EXPECT_EQ(GripArea(watch, QSize(7, 6)), QRect(318 + 281 - 12, 590, 27, 6));
    EXPECT_EQ(HoverMenuRect(watch), QRect(318, 520, 570, 70));
}

// TrackRect moves only the named edges by the delta, so the 7 in the first row changes nothing.
// EnforceMinimum then moves an edge back until the size reaches 600x540, keeping the opposite edge
// fixed. For example, the left edge dragged to 500 leaves a width of 500, so it goes back to 400.
TEST(FrameGeometry, DraggedEdgesMoveAndStopAtTheMinimumSize) {
    const QRect start(100, 50, 900, 600);  // right 1000, bottom 650
    const QSize minimum(600, 540);
    struct Row {
        const char* what;
        int edges;
        QPoint delta;
        QRect tracked;
        QRect sized;
    };
    const Row rows[] = {
        {"right wider", kEdgeRight, {50, 7}, QRect(100, 50, 950, 600), QRect(100, 50, 950, 600)},
        {"left past the minimum",
         kEdgeLeft,
         {400, 0},
         QRect(500, 50, 500, 600),
         QRect(400, 50, 600, 600)},
        {"right past the minimum",
         kEdgeRight,
         {-400, 0},
         QRect(100, 50, 500, 600),
         QRect(100, 50, 600, 600)},
        {"top past the minimum",
         kEdgeTop,
         {0, 100},
         QRect(100, 150, 900, 500),
         QRect(100, 110, 900, 540)},
        {"bottom past the minimum",
         kEdgeBottom,
         {0, -100},
         QRect(100, 50, 900, 500),
         QRect(100, 50, 900, 540)},
        {"top-left corner out",
         kEdgeLeft | kEdgeTop,
         {-20, -30},
         QRect(80, 20, 920, 630),
         QRect(80, 20, 920, 630)},
        {"bottom-right corner in too far",
         kEdgeRight | kEdgeBottom,
         {-350, -80},
         QRect(100, 50, 550, 520),
         QRect(100, 50, 600, 540)},
        {"top-right corner",
         kEdgeRight | kEdgeTop,
         {10, 200},
         QRect(100, 250, 910, 400),
         QRect(100, 110, 910, 540)},
        {"bottom-left corner",
         kEdgeLeft | kEdgeBottom,
         {350, 10},
         QRect(450, 50, 550, 610),
         QRect(400, 50, 600, 610)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QRect tracked = TrackRect(start, row.edges, row.delta);
        EXPECT_EQ(tracked, row.tracked);
        EXPECT_EQ(EnforceMinimum(tracked, start, row.edges, minimum), row.sized);
    }
}

}  // namespace

}  // namespace frame_geometry_test
