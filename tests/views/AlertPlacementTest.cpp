/*
 * Pins down where alerts go on screen. FindFreeAlertSlot tries slots of one alert's size from the
 * work area's bottom-right corner upwards, then column by column leftwards, and returns the first
 * that overlaps no open alert. PlaceAlert adds frame and caption to the content size, cuts the
 * result to the work area and puts it at that slot, kept inside the area.
 */
#include <gtest/gtest.h>

#include <vector>

#include "alerts/AlertPlacement.h"

namespace {

// A work area of three alerts of 202 x 106 upwards and two columns across, not at the origin.
const QRect kPlacementWork(100, 50, 404 + 30, 318 + 20);
// One alert's outer size for 200 x 80 content with a 24-pixel caption, as WindowSizeAndLimits
// checks.
constexpr int kW = 202;
constexpr int kH = 106;
// The right and bottom edges of kPlacementWork, one past its last pixel column and row, since
// slots are measured back from them.
constexpr int kRight = 100 + 434;
constexpr int kBottom = 50 + 338;

// Columns and rows count from 1 at the bottom right: Slot(1, 1) starts at (534 - 202, 388 - 106) =
// (332, 282).
QRect Slot(int column, int row) {
    return QRect(kRight - column * kW, kBottom - row * kH, kW, kH);
}

TEST(AlertPlacement, SlotsFillTheRightColumnUpwardsThenTheNextOne) {
    struct Row {
        const char* name;
        std::vector<QRect> open;
        QPoint expected;
    };
    const Row rows[] = {
        {"none open: bottom right", {}, Slot(1, 1).topLeft()},
        {"one open: above it", {Slot(1, 1)}, Slot(1, 2).topLeft()},
        {"two open: third upwards", {Slot(1, 1), Slot(1, 2)}, Slot(1, 3).topLeft()},
        {"right column full: bottom of the next column",
         {Slot(1, 1), Slot(1, 2), Slot(1, 3)},
         Slot(2, 1).topLeft()},
        {"the lowest closed: its place is taken again",
         {Slot(1, 2), Slot(1, 3)},
         Slot(1, 1).topLeft()},
        {"an alert overlapping two slots blocks both",
         {Slot(1, 1).translated(0, -kH / 2)},
         Slot(1, 3).topLeft()},
        {"touching edges do not count as overlap",
         {Slot(1, 1).translated(0, kH)},
         Slot(1, 1).topLeft()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FindFreeAlertSlot(kW, kH, kPlacementWork, row.open), row.expected);
    }
}

TEST(AlertPlacement, EverySlotTakenGivesTheLastTried) {
    std::vector<QRect> open;
    for (int column = 1; column <= 2; ++column) {
        for (int row = 1; row <= 3; ++row) {
            open.push_back(Slot(column, row));
        }
    }
    // 3 rows x 2 columns: the seventh try, bottom of a third column outside the area.
    EXPECT_EQ(FindFreeAlertSlot(kW, kH, kPlacementWork, open), Slot(3, 1).topLeft());
    // Placing keeps it inside the work area.
    const QRect placed = PlaceAlert(QSize(200, 80), 24, kPlacementWork, open);
    // Slot(3, 1) starts at x = 534 - 606 = -72, left of the area's edge at 100. PlaceAlert moves
    // it to 100 and keeps its top.
    EXPECT_EQ(placed.left(), kPlacementWork.left());
    EXPECT_EQ(placed.top(), Slot(3, 1).top());
}

TEST(AlertPlacement, WindowSizeAndLimits) {
    struct Row {
        const char* name;
        QSize content;
        QRect work;
        QRect expected;
    };
    const Row rows[] = {
        {"content plus frame and caption", QSize(200, 80), QRect(0, 0, 1280, 800),
         QRect(1280 - 202, 800 - 106, 202, 106)},
        {"a tall body is cut to the work area", QSize(200, 5000), QRect(0, 0, 1280, 800),
         QRect(1280 - 202, 0, 202, 800)},
        {"a narrow work area cuts the width", QSize(200, 80), QRect(10, 20, 150, 400),
         QRect(10, 20 + 400 - 106, 150, 106)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PlaceAlert(row.content, 24, row.work, {}), row.expected);
    }
}

TEST(AlertPlacement, ThreeAlertsStackUpwards) {
    std::vector<QRect> open;
    const QRect work(0, 0, 1280, 770);
    for (int i = 0; i < 3; ++i) {
        // Each placed alert joins the open list, so the next one takes the slot above it: tops at
        // 664, 558 and 452.
        open.push_back(PlaceAlert(QSize(200, 80), 24, work, open));
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(open[static_cast<size_t>(i)], QRect(1280 - 202, 770 - (i + 1) * 106, 202, 106));
    }
}

}  // namespace
