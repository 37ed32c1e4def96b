/*
 * Tests of CWindowScroller moving a child widget's content vertically under a CHalyxScrollBar.
 * ScrolledView builds a frame holding a view 100 pixels high, 400 pixels of content inside it, and
 * a 14-pixel bar to its right. The bar's scroll signal is routed back into OnVScroll, and OnSize,
 * called after show, sets the range, page and visibility. Each step checks that the scroller's
 * position, the bar's position and the content's negative top agree.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "controls/CHalyxScrollBar.h"
#include "controls/CWindowScroller.h"

namespace {

// A 100-pixel view over 400 pixels of content, driven by a skinned bar beside it.
struct ScrolledView {
    ScrolledView() {
        frame.resize(300, 300);
        view.setGeometry(0, 0, 200, 100);
        content.setGeometry(0, 0, 200, 400);
        bar.Create(CXeScrollBarBase::kStyleVertical, QRect(200, 0, 14, 100), &frame, 1);
        // The bar's own scroll codes reach the scroller with a step of 0.
        QObject::connect(&bar, &CXeScrollBarBase::vScroll,
                         [this](int code, int) { scroller.OnVScroll(code, 0); });
        scroller.SetTarget(&view);
        scroller.SetScrollBar(&bar);
        scroller.SetContentHeight(400);
        frame.show();
        // Runs after show, so the bar visibility it sets can be read through isVisible.
        scroller.OnSize();
    }
    // Where the content shows: 0 at the top, -scrolled distance below.
    int ContentTop() const { return content.y(); }

    QWidget frame;
    QWidget view{&frame};
    QWidget content{&view};
    CHalyxScrollBar bar{&frame};
    CWindowScroller scroller;
};

TEST(CWindowScroller, LinesAndPagesStopAtBothEnds) {
    ScrolledView s;
    EXPECT_TRUE(s.bar.isVisible());
    int min = -1;
    int max = -1;
    s.bar.GetRange(min, max);
    EXPECT_EQ(0, min);
    // With 400 pixels of content, the range is 0..399. With a page of 100, the highest position is
    // 300 (400 - 100).
    EXPECT_EQ(399, max);
    EXPECT_EQ(100, s.bar.Page());

    struct Step {
        int code;
        int step;
        int position;
    };
    // A line is 60 pixels unless a step is given (SB_LINEUP with 15 moves 15), and a page is 100.
    // Worked example: 280 + 60 would be 340, so the position stops at 300 and stays there. 85 -
    // 100 stops at 0. SB_ENDSCROLL leaves the position alone.
    const Step steps[] = {
        {SB_LINEDOWN, 0, 60},  {SB_LINEDOWN, 0, 120}, {SB_PAGEDOWN, 0, 220}, {SB_LINEDOWN, 0, 280},
        {SB_LINEDOWN, 0, 300}, {SB_LINEDOWN, 0, 300}, {SB_LINEUP, 15, 285},  {SB_PAGEUP, 0, 185},
        {SB_PAGEUP, 0, 85},    {SB_PAGEUP, 0, 0},     {SB_PAGEUP, 0, 0},     {SB_TOP, 0, 0},
        {SB_ENDSCROLL, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.code << " to " << step.position);
        s.scroller.OnVScroll(step.code, step.step);
        EXPECT_EQ(step.position, s.scroller.Position());
        EXPECT_EQ(step.position, s.bar.GetPos());
        EXPECT_EQ(-step.position, s.ContentTop());
    }
}

TEST(CWindowScroller, ThumbCodesFollowTheTrackPosition) {
    ScrolledView s;
    // "Scroll Here" half-way down the channel of the 100-pixel bar with 10-pixel arrows.
    s.bar.PrepareContextMenu(QPoint(5, 50));
    // The position comes from the bar's track position. Only a lower bound is checked, because the
    // exact value depends on the thumb and arrow sizes.
    s.bar.OnContextCommand(CXeScrollBarBase::kScrollHere);
    EXPECT_EQ(s.bar.TrackPos(), s.scroller.Position());
    EXPECT_GT(s.scroller.Position(), 150);
    EXPECT_EQ(-s.scroller.Position(), s.ContentTop());
}

TEST(CWindowScroller, ResizingKeepsTheSpotAndHidesTheBarWhenAllFits) {
    ScrolledView s;
    s.scroller.OnVScroll(SB_PAGEDOWN, 0);
    s.scroller.OnVScroll(SB_PAGEDOWN, 0);
    ASSERT_EQ(200, s.scroller.Position());

    // Half the view: the position scales with it.
    s.view.resize(200, 50);
    s.scroller.OnSize();
    // The position scales with the view: 200 × 50 / 100 = 100. The page follows the new height.
    EXPECT_EQ(100, s.scroller.Position());
    EXPECT_EQ(50, s.scroller.DisplayHeight());
    EXPECT_EQ(-100, s.ContentTop());
    EXPECT_EQ(50, s.bar.Page());

    // Large enough for all: back to the top, no bar.
    s.view.resize(200, 500);
    s.scroller.OnSize();
    // A view of 500 holds all 400 pixels, so the position goes back to 0, the bar hides and its
    // range collapses to a maximum of 0.
    EXPECT_EQ(0, s.scroller.Position());
    EXPECT_EQ(0, s.ContentTop());
    EXPECT_FALSE(s.bar.isVisible());
    int min = -1;
    int max = -1;
    s.bar.GetRange(min, max);
    EXPECT_EQ(0, max);

    // Smaller again: the bar comes back.
    s.view.resize(200, 100);
    s.scroller.OnSize();
    EXPECT_TRUE(s.bar.isVisible());
}

TEST(CWindowScroller, WithoutAWindowNothingHappens) {
    CWindowScroller scroller;
    scroller.SetContentHeight(400);
    // With no target or bar set, scrolling and resizing change nothing, and the position stays 0.
    scroller.OnVScroll(SB_LINEDOWN, 0);
    scroller.OnSize();
    EXPECT_EQ(0, scroller.Position());
}

}  // namespace
