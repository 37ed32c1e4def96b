/*
 * Drives CXeScrollBarBase through the Bar fixture and checks three things. The first is the layout
 * of its arrows, thumb and channels, which follows from the range, page and position. The second
 * is the rules that keep range, page and position consistent. The third is the scroll codes that
 * mouse, wheel, key and context-menu input send through vScroll or hScroll, each run of them
 * closed by SB_ENDSCROLL. Timers are driven by calling OnTimer directly and reading Timers()
 * rather than by waiting. Further tests cover the focus blink timer and how CHalyxScrollBar counts
 * its instances and paints itself.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <utility>
#include <vector>

#include "controls/CHalyxScrollBar.h"
#include "controls/CXeScrollBarBase.h"
#include "platform/StringTable.h"

namespace {

using Codes = std::vector<std::pair<int, int>>;  // code, position

// A vertical bar of a given height with 10-pixel arrows in a shown parent, recording the codes
// it sends.
struct Bar {
    // The default style is a visible vertical bar; a style without kStyleVertical gives a
    // horizontal bar, as the menu tests use. Both signals feed the same list, so codes are
    // recorded in either orientation.
    explicit Bar(int height = 120, uint32_t style = CXeScrollBarBase::kStyleVertical |
                                                    CXeScrollBarBase::kStyleVisible) {
        bar.SetArrowLength(10);
        bar.Create(style, QRect(0, 0, 12, height), &parent, 1200);
        QObject::connect(&bar, &CXeScrollBarBase::vScroll,
                         [this](int code, int position) { codes.emplace_back(code, position); });
        QObject::connect(&bar, &CXeScrollBarBase::hScroll,
                         [this](int code, int position) { codes.emplace_back(code, position); });
        parent.resize(200, 200);
        parent.show();
    }
    // Range, page and position go in one SetScrollInfo call with redraw on; the mask limits it to
    // those three fields.
    void Set(int min, int max, uint32_t page, int pos) {
        ScrollInfo info;
        info.mask = ScrollInfo::kRange | ScrollInfo::kPage | ScrollInfo::kPos;
        info.min = min;
        info.max = max;
        info.page = page;
        info.pos = pos;
        bar.SetScrollInfo(info, true);
    }
    // Returns the codes recorded since the last call and empties the list, so each check sees only
    // what its own step sent.
    Codes Take() { return std::exchange(codes, {}); }

    QWidget parent;
    // Declared after parent, whose address it takes, so it is built after the parent and destroyed
    // before it.
    CXeScrollBarBase bar{&parent};
    Codes codes;
};

// The bar is 120 high with two 10-pixel arrows, which leaves a 100-pixel channel from 10 to 110.
// With 0..99 and page 10, there is one pixel per unit: the thumb is 10 long, and position 90 puts
// its top at 10 + 90 = 100. With the offset range 100..199, position 150 is 50 units in, so the
// top is at 60.
TEST(ScrollBarGeometry, ThumbFromRangePageAndPosition) {
    struct Row {
        const char* what;
        int height, min, max;
        uint32_t page;
        int pos;
        int thumbTop, thumbLength;
    };
    const Row rows[] = {
        {"one pixel a unit", 120, 0, 99, 10, 90, 100, 10},
        {"at the start", 120, 0, 99, 10, 0, 10, 10},
        {"offset range", 120, 100, 199, 10, 150, 60, 10},
        {"exact half goes down", 120, 0, 199, 21, 3, 11, 10},
        {"more than half goes up", 120, 0, 299, 30, 5, 12, 10},
        // 0.1 pixel a unit: the 1-pixel thumb grows to 8 and moves back by 7/100 of 50.
        {"minimum thumb", 120, 0, 999, 10, 500, 57, 8},
        {"minimum thumb at the end", 120, 0, 999, 10, 991, 102, 8},
        {"page covers the range", 120, 0, 99, 100, 0, 10, 100},
    };
    // Each row uses a new bar. The channel before starts under the top arrow and ends just above
    // the thumb, the channel after starts where the thumb ends, and the bottom arrow keeps the
    // last 10 pixels.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Bar bar(row.height);
        bar.Set(row.min, row.max, row.page, row.pos);
        EXPECT_EQ(row.thumbTop, bar.bar.ThumbRect().top());
        EXPECT_EQ(row.thumbLength, bar.bar.ThumbRect().height());
        EXPECT_EQ(12, bar.bar.ThumbRect().width());
        EXPECT_EQ(10, bar.bar.ChannelBeforeRect().top());
        EXPECT_EQ(row.thumbTop, bar.bar.ChannelBeforeRect().bottom() + 1);
        EXPECT_EQ(row.thumbTop + row.thumbLength, bar.bar.ChannelAfterRect().top());
        EXPECT_EQ(row.height - 10, bar.bar.BottomArrowRect().top());
    }
}

// At 15 pixels the bar cannot hold two 10-pixel arrows. Each arrow shrinks to 7 pixels, the bottom
// one starting at 8, and there is no thumb or channel after; hit tests still find both arrows.
TEST(ScrollBarGeometry, ShortOrDisabledBarHasNoThumb) {
    Bar shortBar(15);
    shortBar.Set(0, 99, 10, 0);
    EXPECT_EQ(7, shortBar.bar.TopArrowRect().height());
    EXPECT_EQ(QRect(0, 8, 12, 7), shortBar.bar.BottomArrowRect());
    EXPECT_TRUE(shortBar.bar.ThumbRect().isEmpty());
    EXPECT_TRUE(shortBar.bar.ChannelAfterRect().isEmpty());
    EXPECT_EQ(kPartTopArrow, shortBar.bar.HitTest({5, 3}));
    EXPECT_EQ(kPartBottomArrow, shortBar.bar.HitTest({5, 12}));

    // A disabled bar draws no thumb, its channel before fills the whole 100-pixel channel, and
    // GetPartState reports 1 for the thumb.
    Bar disabled(120, CXeScrollBarBase::kStyleVertical | CXeScrollBarBase::kStyleDisabled);
    disabled.Set(0, 99, 10, 0);
    EXPECT_TRUE(disabled.bar.ThumbRect().isEmpty());
    EXPECT_EQ(QRect(0, 10, 12, 100), disabled.bar.ChannelBeforeRect());
    EXPECT_EQ(1, disabled.bar.GetPartState(kPartThumb));
}

// Without kStyleVertical the same layout runs along x: the arrows sit at the left and right ends,
// and position 40 puts the thumb's left edge at 10 + 40 = 50.
TEST(ScrollBarGeometry, HorizontalBarRunsAlongX) {
    QWidget parent;
    CXeScrollBarBase bar(&parent);
    bar.SetArrowLength(10);
    bar.Create(CXeScrollBarBase::kStyleVisible, QRect(0, 0, 120, 12), &parent, 1);
    ScrollInfo info;
    info.mask = ScrollInfo::kAll;
    info.max = 99;
    info.page = 10;
    info.pos = 40;
    bar.SetScrollInfo(info, true);
    EXPECT_EQ(QRect(0, 0, 10, 12), bar.TopArrowRect());
    EXPECT_EQ(QRect(110, 0, 10, 12), bar.BottomArrowRect());
    EXPECT_EQ(QRect(50, 0, 10, 12), bar.ThumbRect());
    EXPECT_EQ(QRect(60, 0, 50, 12), bar.ChannelAfterRect());
    EXPECT_EQ(kPartChannelBefore, bar.HitTest({30, 5}));
    EXPECT_EQ(kPartThumb, bar.HitTest({55, 5}));
}

// The last reachable position is max - page + 1 = 99 - 10 + 1 = 90, so 95 is clamped to 90. SetPos
// returns the previous position: 0 the first time, then 90 when -5 is clamped to 0.
TEST(ScrollBarRange, RulesOfRangePageAndPosition) {
    Bar bar;
    bar.Set(0, 99, 10, 0);
    EXPECT_EQ(0, bar.bar.SetPos(95, true));
    EXPECT_EQ(90, bar.bar.GetPos());
    EXPECT_EQ(90, bar.bar.SetPos(-5, false));
    EXPECT_EQ(0, bar.bar.GetPos());

    // A maximum below the minimum is raised; the page shrinks to the range.
    bar.Set(10, 5, 500, 7);
    int min = 0;
    int max = 0;
    // The maximum 5 is raised to the minimum 10. The range is then one unit, so page 500 shrinks
    // to 1 and position 7 is raised to 10.
    EXPECT_EQ(0, bar.bar.GetRange(min, max));
    EXPECT_EQ(10, min);
    EXPECT_EQ(10, max);
    EXPECT_EQ(1, bar.bar.Page());
    EXPECT_EQ(10, bar.bar.GetPos());

    // Narrowing the range moves the position to the nearer end and reports where it was.
    bar.Set(0, 99, 10, 80);
    // With max 49 and page 10 the last position is 40, so 80 moves to 40 and the old 80 is
    // returned. Widening to 59 keeps 40 valid, and the call returns 0.
    EXPECT_EQ(80, bar.bar.SetRange(0, 49));
    EXPECT_EQ(40, bar.bar.GetPos());
    EXPECT_EQ(0, bar.bar.SetRange(0, 59));
    EXPECT_EQ(40, bar.bar.GetPos());

    ScrollInfo info;
    info.mask = ScrollInfo::kAll;
    ASSERT_EQ(1, bar.bar.GetScrollInfo(info));
    EXPECT_EQ(59, info.max);
    EXPECT_EQ(10u, info.page);
    EXPECT_EQ(40, info.pos);

    // A size field that does not match the structure makes SetScrollInfo, GetScrollInfo and
    // GetScrollBarInfo return 0, and the position stays at 40.
    ScrollInfo wrongSize;
    wrongSize.size = 24;
    wrongSize.mask = ScrollInfo::kPos;
    wrongSize.pos = 3;
    EXPECT_EQ(0, bar.bar.SetScrollInfo(wrongSize, true));
    EXPECT_EQ(0, bar.bar.GetScrollInfo(wrongSize));
    EXPECT_EQ(40, bar.bar.GetPos());
    ScrollBarInfo wrongBarInfo;
    wrongBarInfo.size = 28;
    EXPECT_EQ(0, bar.bar.GetScrollBarInfo(wrongBarInfo));
}

// With kDisableNoScroll, a page of 100 over the 100 units 0..99 disables the bar and hides its
// thumb. A later SetPos enables it again, and then the thumb spans the whole channel from 10 to
// 110.
TEST(ScrollBarRange, PageCoveringTheRangeDisablesUntilThePositionIsSet) {
    Bar bar;
    ScrollInfo info;
    info.mask = ScrollInfo::kRange | ScrollInfo::kPage | ScrollInfo::kDisableNoScroll;
    info.max = 99;
    info.page = 100;
    bar.bar.SetScrollInfo(info, true);
    EXPECT_FALSE(bar.bar.IsBarEnabled());
    EXPECT_TRUE(bar.bar.ThumbRect().isEmpty());
    ScrollBarInfo state;
    ASSERT_EQ(1, bar.bar.GetScrollBarInfo(state));
    // While disabled, every part's state carries kUnavailable.
    for (uint32_t partState : state.states) {
        EXPECT_TRUE(partState & ScrollBarInfo::kUnavailable);
    }
    EXPECT_TRUE(state.states[3] & ScrollBarInfo::kInvisible);  // thumb
    EXPECT_TRUE(state.states[4] & ScrollBarInfo::kInvisible);  // channel after

    bar.bar.SetPos(0, true);
    EXPECT_TRUE(bar.bar.IsBarEnabled());
    ASSERT_EQ(1, bar.bar.GetScrollBarInfo(state));
    EXPECT_EQ(0u, state.states[0]);
    EXPECT_EQ(10, state.arrowLength);
    EXPECT_EQ(10, state.thumbTop);
    EXPECT_EQ(110, state.thumbBottom);

    // Setting the page back to 10 with the same flags leaves the bar enabled.
    info.page = 10;
    bar.bar.SetScrollInfo(info, true);
    EXPECT_TRUE(bar.bar.IsBarEnabled());
}

// The point (5, 115) lies on the bottom arrow, which covers 110..120. The press sends one
// SB_LINEDOWN and starts the first-repeat timer. Its tick stops that timer and starts the repeat
// timer, and both ticks send a line.
TEST(ScrollBarMouse, HeldArrowRepeatsWhileThePointerStaysOnIt) {
    Bar bar;
    bar.Set(0, 99, 10, 0);
    CXeScrollBarBase& b = bar.bar;
    const QPoint onArrow(5, 115);
    QTest::mousePress(&b, Qt::LeftButton, {}, onArrow);
    EXPECT_EQ((Codes{{SB_LINEDOWN, 0}}), bar.Take());
    EXPECT_EQ(CXeScrollBarBase::kFirstRepeatMs,
              b.Timers().Interval(CXeScrollBarBase::kTimerFirstRepeat));

    b.OnTimer(CXeScrollBarBase::kTimerFirstRepeat);
    EXPECT_FALSE(b.Timers().IsRunning(CXeScrollBarBase::kTimerFirstRepeat));
    EXPECT_EQ(CXeScrollBarBase::kRepeatMs, b.Timers().Interval(CXeScrollBarBase::kTimerRepeat));
    b.OnTimer(CXeScrollBarBase::kTimerRepeat);
    EXPECT_EQ((Codes{{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}}), bar.Take());

    // Once the pointer is off the arrow, ticks send nothing, but the repeat keeps running: coming
    // back onto the arrow resumes the lines without a new press.
    QTest::mouseMove(&b, QPoint(5, 60));
    b.OnTimer(CXeScrollBarBase::kTimerRepeat);
    EXPECT_TRUE(bar.Take().empty());
    QTest::mouseMove(&b, onArrow);
    b.OnTimer(CXeScrollBarBase::kTimerRepeat);
    EXPECT_EQ((Codes{{SB_LINEDOWN, 0}}), bar.Take());

    // The release sends SB_ENDSCROLL, stops the repeat timer and clears the pressed part.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, onArrow);
    EXPECT_EQ((Codes{{SB_ENDSCROLL, 0}}), bar.Take());
    EXPECT_FALSE(b.Timers().IsRunning(CXeScrollBarBase::kTimerRepeat));
    EXPECT_EQ(kPartNone, b.PressedPart());
}

TEST(ScrollBarMouse, PressesOnEachPartSendTheirCode) {
    struct Row {
        QPoint point;
        int code;
    };
    // Position 40 of 0..99, page 10: thumb at 50..59.
    const Row rows[] = {
        {{5, 3}, SB_LINEUP}, {{5, 117}, SB_LINEDOWN}, {{5, 30}, SB_PAGEUP}, {{5, 80}, SB_PAGEDOWN}};
    // Each row uses a new bar, so a press and release send exactly its code followed by
    // SB_ENDSCROLL. The point (5, 30) is above the thumb and (5, 80) below it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        Bar bar;
        bar.Set(0, 99, 10, 40);
        QTest::mousePress(&bar.bar, Qt::LeftButton, {}, row.point);
        QTest::mouseRelease(&bar.bar, Qt::LeftButton, {}, row.point);
        EXPECT_EQ((Codes{{row.code, 0}, {SB_ENDSCROLL, 0}}), bar.Take());
    }
}

// Hiding the bar while the button is held ends the press as a release would: it sends
// SB_ENDSCROLL, clears the pressed part and stops the repeat timer.
TEST(ScrollBarMouse, HidingTheBarUnderAHeldButtonEndsThePress) {
    Bar bar;
    bar.Set(0, 99, 10, 0);
    QTest::mousePress(&bar.bar, Qt::LeftButton, {}, QPoint(5, 3));
    bar.bar.hide();
    EXPECT_EQ((Codes{{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}), bar.Take());
    EXPECT_EQ(kPartNone, bar.bar.PressedPart());
    EXPECT_FALSE(bar.bar.Timers().IsRunning(CXeScrollBarBase::kTimerFirstRepeat));
}

// At position 0 the thumb covers 10..19, so (5, 15) grabs it, and the grab sends nothing.
TEST(ScrollBarMouse, ThumbDragTracksOnlyChangesThenEndsOnce) {
    Bar bar;
    bar.Set(0, 99, 10, 0);
    CXeScrollBarBase& b = bar.bar;
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 15));
    EXPECT_EQ(kPartThumb, b.PressedPart());
    EXPECT_TRUE(bar.Take().empty());

    // At one pixel per unit, y = 16 tracks to 1. The sideways move to (6, 16) keeps 1 and sends
    // nothing, and y = 40 tracks to 40 - 15 = 25, drawing the thumb at 10 + 25 = 35.
    QTest::mouseMove(&b, QPoint(5, 15));  // the first move of a drag reports even no change
    QTest::mouseMove(&b, QPoint(5, 16));
    QTest::mouseMove(&b, QPoint(6, 16));
    QTest::mouseMove(&b, QPoint(5, 40));
    EXPECT_EQ((Codes{{SB_THUMBTRACK, 0}, {SB_THUMBTRACK, 1}, {SB_THUMBTRACK, 25}}), bar.Take());
    EXPECT_EQ(35, b.ThumbRect().top());
    EXPECT_EQ(0, b.GetPos());  // the owner moves the position, not the bar

    // Dragging far past the end clamps the tracked position at the last position, 90, and the
    // thumb stops at 100 with the channel after still starting below it.
    QTest::mouseMove(&b, QPoint(5, 500));
    EXPECT_EQ((Codes{{SB_THUMBTRACK, 90}}), bar.Take());
    EXPECT_EQ(100, b.ThumbRect().top());
    EXPECT_EQ(b.ThumbRect().bottom() + 1, b.ChannelAfterRect().top());

    // The release reports the last tracked position in SB_THUMBPOSITION. Because GetPos is still
    // 0, the thumb is then drawn back at 10.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 500));
    EXPECT_EQ((Codes{{SB_THUMBPOSITION, 90}, {SB_ENDSCROLL, 0}}), bar.Take());
    EXPECT_EQ(10, b.ThumbRect().top());  // back where the position puts it
}

// Sends a vertical wheel event at (5, 50) with no buttons or modifiers; the angle delta is the
// only thing the rows vary.
void Wheel(QWidget& widget, int delta) {
    QWheelEvent event(QPointF(5, 50), widget.mapToGlobal(QPointF(5, 50)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

// Each full 120 of delta is one line, downward for negative deltas. -300 gives two lines, not
// three, and a delta under 120 either way sends nothing at all, not even SB_ENDSCROLL.
TEST(ScrollBarWheel, EveryFullNotchIsALineThenOneEnd) {
    struct Row {
        int delta;
        Codes codes;
    };
    const Row rows[] = {
        {-240, {{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {120, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
        {-300, {{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {60, {}},
        {-119, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.delta);
        Bar bar;
        bar.Set(0, 99, 10, 40);
        Wheel(bar.bar, row.delta);
        EXPECT_EQ(row.codes, bar.Take());
    }
}

// One bar serves every row, and Take empties the list between keys. Left works like Up and Right
// like Down, and a key the bar does not handle sends no code.
TEST(ScrollBarKeys, EachKeyItsCodeAndTheReleaseEnds) {
    const std::pair<Qt::Key, int> rows[] = {
        {Qt::Key_PageUp, SB_PAGEUP}, {Qt::Key_PageDown, SB_PAGEDOWN}, {Qt::Key_End, SB_BOTTOM},
        {Qt::Key_Home, SB_TOP},      {Qt::Key_Up, SB_LINEUP},         {Qt::Key_Left, SB_LINEUP},
        {Qt::Key_Down, SB_LINEDOWN}, {Qt::Key_Right, SB_LINEDOWN},
    };
    Bar bar;
    bar.Set(0, 99, 10, 40);
    for (const auto& [key, code] : rows) {
        SCOPED_TRACE(code);
        QTest::keyPress(&bar.bar, key);
        QTest::keyRelease(&bar.bar, key);
        EXPECT_EQ((Codes{{code, 0}, {SB_ENDSCROLL, 0}}), bar.Take());
    }
    QTest::keyClick(&bar.bar, Qt::Key_A);
    EXPECT_TRUE(bar.Take().empty());
}

// PrepareContextMenu returns the items for the point it is given, with separators as id 0 and
// empty text. OnContextCommand then acts on the point remembered from the last PrepareContextMenu
// call.
TEST(ScrollBarMenu, OwnMenuAndItsCommands) {
    Bar bar;
    bar.Set(0, 99, 10, 40);
    const auto items = bar.bar.PrepareContextMenu(QPoint(5, 60));
    std::vector<std::pair<int, QString>> shown;
    for (const MenuItemModel& item : items) {
        shown.emplace_back(item.id, item.text);
    }
    const std::vector<std::pair<int, QString>> expected = {
        {4100, "Scroll Here"}, {0, ""}, {4102, "Top"},
        {4103, "Bottom"},      {0, ""}, {4098, "Page Up"},
        {4099, "Page Down"},   {0, ""}, {4096, "Scroll Up"},
        {4097, "Scroll Down"}};
    EXPECT_EQ(expected, shown);

    struct Row {
        int command;
        Codes codes;
    };
    // Scroll Here at (5, 60) is 60 - 10 = 50 pixels into the channel, which at one pixel per unit
    // gives position 50. Command 4101 is not in the menu and sends nothing.
    const Row rows[] = {
        {4096, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
        {4097, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {4098, {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
        {4099, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {4102, {{SB_TOP, 0}, {SB_ENDSCROLL, 0}}},
        {4103, {{SB_BOTTOM, 0}, {SB_ENDSCROLL, 0}}},
        {4100, {{SB_THUMBPOSITION, 50}, {SB_ENDSCROLL, 0}}},
        {4101, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        bar.bar.OnContextCommand(row.command);
        EXPECT_EQ(row.codes, bar.Take());
    }
    // A point above the channel, here on the top arrow, makes Scroll Here go to the start of the
    // range.
    bar.bar.PrepareContextMenu(QPoint(5, 2));  // above the channel: its start
    bar.bar.OnContextCommand(4100);
    EXPECT_EQ((Codes{{SB_THUMBPOSITION, 0}, {SB_ENDSCROLL, 0}}), bar.Take());

    // A horizontal bar names its items for left and right, but its commands send the same codes,
    // through hScroll.
    Bar horizontal(120, CXeScrollBarBase::kStyleVisible);
    EXPECT_TRUE(horizontal.bar.IsHorizontal());
    const auto edges = horizontal.bar.PrepareContextMenu(QPoint(2, 2));
    EXPECT_EQ("Left Edge", edges[2].text);
    EXPECT_EQ("Scroll Right", edges[9].text);
    horizontal.bar.OnContextCommand(4096);
    EXPECT_EQ((Codes{{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}), horizontal.Take());
}

// SetUiLanguage changes the language for the whole program, so the test sets English back at the
// end for the tests that follow.
TEST(ScrollBarMenu, SpeaksTheOperatorsLanguage) {
    struct Row {
        uint16_t language;
        std::vector<QString> vertical;
        std::vector<QString> horizontal;
    };
    const Row rows[] = {
        {strings::kFrench,
         {"Défiler ici", "", "Haut", "Bas", "", "Page précédente", "Page suivante", "",
          "Défiler vers le haut", "Défiler vers le bas"},
         {"Défiler ici", "", "Bord gauche", "Bord droit", "", "Page à gauche", "Page à droite", "",
          "Défiler vers la gauche", "Défiler vers la droite"}},
        {strings::kSpanish,
         {"Desplazar aquí", "", "Arriba", "Abajo", "", "Página arriba", "Página abajo", "",
          "Desplazar hacia arriba", "Desplazar hacia abajo"},
         {"Desplazar aquí", "", "Borde izquierdo", "Borde derecho", "", "Página a la izquierda",
          "Página a la derecha", "", "Desplazar hacia la izquierda", "Desplazar hacia la derecha"}},
    };
    const auto texts = [](const std::vector<MenuItemModel>& items) {
        std::vector<QString> shown;
        for (const MenuItemModel& item : items) {
            shown.push_back(item.text);
        }
        return shown;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        strings::SetUiLanguage(row.language);
        // Both bars are built after the language is set, and each row compares the full list of
        // item texts, separators included.
        Bar vertical;
        vertical.Set(0, 99, 10, 40);
        EXPECT_EQ(texts(vertical.bar.PrepareContextMenu(QPoint(5, 60))), row.vertical);
        Bar horizontal(120, CXeScrollBarBase::kStyleVisible);
        EXPECT_EQ(texts(horizontal.bar.PrepareContextMenu(QPoint(2, 2))), row.horizontal);
    }
    strings::SetUiLanguage(strings::kEnglish);
}

// With a tab stop, gaining focus sets the focus flag and starts the blink timer with its phase
// off. A tick turns the phase on, and losing focus stops the timer.
TEST(ScrollBarFocus, BlinkTimerRunsOnlyWithTheFocus) {
    Bar bar(120, CXeScrollBarBase::kStyleVertical | CXeScrollBarBase::kStyleTabStop |
                     CXeScrollBarBase::kStyleVisible);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&bar.bar, &in);
    EXPECT_TRUE(bar.bar.HasFocusFlag());
    EXPECT_EQ(CXeScrollBarBase::kFocusBlinkMs,
              bar.bar.Timers().Interval(CXeScrollBarBase::kTimerFocusBlink));
    EXPECT_FALSE(bar.bar.FocusPhase());
    bar.bar.OnTimer(CXeScrollBarBase::kTimerFocusBlink);
    EXPECT_TRUE(bar.bar.FocusPhase());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&bar.bar, &out);
    EXPECT_FALSE(bar.bar.Timers().IsRunning(CXeScrollBarBase::kTimerFocusBlink));
}

// InstanceCount rises by one while a CHalyxScrollBar exists and falls back once it is destroyed.
TEST(CHalyxScrollBar, PaintsThePaleChannelAndTheShadedThumb) {
    QWidget parent;
    const int before = CHalyxScrollBar::InstanceCount();
    {
        CHalyxScrollBar bar(&parent);
        EXPECT_EQ(before + 1, CHalyxScrollBar::InstanceCount());
        bar.Create(CXeScrollBarBase::kStyleVertical, QRect(0, 0, 14, 120), &parent, 1);
        // The style has no kStyleVisible, so the bar stays hidden, yet grab still paints it.
        EXPECT_FALSE(bar.isVisible());
        // The arrow pictures are 8 pixels high, less than the 10-pixel least arrow.
        EXPECT_EQ(10, bar.TopArrowRect().height());
        // A page of 50 over the 100 units 0..99 gives a 50-pixel thumb, starting at 10 from
        // position 0.
        ScrollInfo info;
        info.mask = ScrollInfo::kAll;
        info.max = 99;
        info.page = 50;
        bar.SetScrollInfo(info, true);
        ASSERT_EQ(QRect(0, 10, 14, 50), bar.ThumbRect());

        // The channel after and the column at x = 13 beside the thumb show the background colour,
        // so the thumb is drawn narrower than the bar. The thumb's edge comes within 24 of
        // kThumbEdge on each channel, and its middle is light.
        const QImage shown = bar.grab().toImage();
        EXPECT_EQ(CHalyxScrollBar::kBackground, shown.pixelColor(6, 90));   // channel after
        EXPECT_EQ(CHalyxScrollBar::kBackground, shown.pixelColor(13, 30));  // strip by the thumb
        const QColor edge = shown.pixelColor(0, 30);
        EXPECT_NEAR(CHalyxScrollBar::kThumbEdge.red(), edge.red(), 24);
        EXPECT_NEAR(CHalyxScrollBar::kThumbEdge.green(), edge.green(), 24);
        EXPECT_NEAR(CHalyxScrollBar::kThumbEdge.blue(), edge.blue(), 24);
        EXPECT_GT(shown.pixelColor(6, 30).lightness(), 200);
    }
    EXPECT_EQ(before, CHalyxScrollBar::InstanceCount());
}

}  // namespace
