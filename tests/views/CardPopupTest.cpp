#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPicture>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <string>
#include <vector>

#include "cards/CQueueInfoWnd.h"
#include "controls/CHalyxScrollBar.h"
#include "platform/ManualClock.h"
#include "popups/CContactInfoWnd.h"
#include "watch/QueueCallerMap.h"
#include "watch/WatchedPhone.h"

namespace {

int64_t PopupNow() {
    return 2'000'000;
}

// The pop-ups over a fixed work area.
template <class Popup>
class FixedAreaPopup : public Popup {
public:
    QRect WorkAreaAt(const QPoint&) const override { return work; }
    QRect work{0, 0, 1000, 700};
};

std::vector<QueueCaller> Callers(int count) {
    std::vector<QueueCaller> callers;
    for (int i = 0; i < count; ++i) {
        callers.push_back({std::to_string(500 + i), "", PopupNow() - 10});
    }
    return callers;
}

TEST(QueueInfoWnd, CallerLinesNameTheCallerAndHisNumber) {
    struct Row {
        QueueCaller caller;
        const char* text;
    };
    // As the other lists show a party: the name and the number, never the address.
    const Row rows[] = {
        {{"555", "Ann <b>", 0}, "Ann <b> 555"},
        {{"555", "", 0}, "555"},
        {{"0301239876@pbx", "", 0}, "0301239876"},
        {{"0201234567@pbx:5060", "\"Head office\"", 0}, "Head office 0201234567"},
        {{"556@pbx", "556", 0}, "556"},
        {{"N/A@10.0.0.1:5060", "", 0}, "N/A"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(QueueCallerText(row.caller), row.text);
    }
}

TEST(QueueInfoWnd, PlacementKeepsTheListInsideTheWorkArea) {
    struct Row {
        const char* what;
        int callers;
        QPoint anchor;
        bool rightAligned;
        bool bottomAligned;
    };
    const Row rows[] = {
        {"room enough", 2, {100, 100}, false, false},
        {"near the right and bottom edges", 2, {950, 690}, true, true},
        {"more callers than it shows at a time", 200, {100, 100}, false, false},
        {"more callers than it shows, near the bottom", 200, {100, 690}, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FixedAreaPopup<CQueueInfoWnd> popup;
        ASSERT_EQ(popup.ShowCallers(nullptr, {}, Callers(row.callers), row.anchor), 1);
        const int shown = std::min(row.callers, CQueueInfoWnd::kMostRows);
        const int height = std::min(shown * popup.CallerRowHeight() + popup.HeaderRowHeight(),
                                    popup.work.height() - 2) +
                           2;
        const int width =
            CQueueInfoWnd::kWidth + (shown < row.callers ? CQueueInfoWnd::kScrollBarWidth : 0);
        EXPECT_EQ(popup.geometry().size(), QSize(width, height));
        EXPECT_EQ(popup.ShownRows(), shown);
        EXPECT_EQ(popup.geometry().left(), row.rightAligned ? 1000 - width : row.anchor.x());
        EXPECT_EQ(popup.geometry().top(), row.bottomAligned ? 700 - height : row.anchor.y());
        EXPECT_EQ(popup.Timers().Interval(CQueueInfoWnd::kRefreshTimer), 1000);
        popup.Close();
        EXPECT_FALSE(popup.IsShown());
        EXPECT_FALSE(popup.Timers().IsRunning(CQueueInfoWnd::kRefreshTimer));
    }
}

TEST(QueueInfoWnd, RefreshKeepsTheCornerAndFollowsTheNumberOfCallers) {
    FixedAreaPopup<CQueueInfoWnd> popup;
    ASSERT_EQ(popup.ShowCallers(nullptr, {}, Callers(2), {100, 100}), 1);
    const QRect before = popup.geometry();
    popup.Refresh(Callers(2));
    EXPECT_EQ(popup.geometry(), before) << "as many callers: only repainted";
    popup.Refresh(Callers(3));
    EXPECT_EQ(popup.geometry().topLeft(), before.topLeft());
    EXPECT_EQ(popup.geometry().height(), before.height() + popup.CallerRowHeight());
    EXPECT_EQ(popup.Callers().size(), 3u);
}

TEST(QueueInfoWnd, CallerRowsAreFilledLightYellowWhateverTheirTexts) {
    ManualClock clock;
    clock.SetWallSeconds(PopupNow());
    FixedAreaPopup<CQueueInfoWnd> popup;
    popup.SetClock(clock);
    std::vector<QueueCaller> callers = {{"555", "A caller with a name far too long for the cell",
                                         PopupNow() - (25 * 3600 + 2 * 60 + 3)}};
    ASSERT_EQ(popup.ShowCallers(nullptr, {}, callers, {100, 100}), 1);
    const QImage image = popup.RenderClient();
    // The caller row's fill, below the header and left of every text.
    const int rowMiddle = popup.HeaderRowHeight() + popup.CallerRowHeight() / 2;
    EXPECT_EQ(QColor(image.pixel(1, rowMiddle)), QColor(255, 253, 238));
}

// The painting of the pop-up's content as recorded commands: its size grows with what is drawn.
qsizetype RecordedContent(CQueueInfoWnd& popup) {
    QPicture picture;
    QPainter painter(&picture);
    popup.DrawContent(painter);
    painter.end();
    return picture.size();
}

// Notes the rectangles the pop-up is asked to paint.
class PaintedAreas : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            areas.push_back(static_cast<QPaintEvent*>(event)->rect());
        }
        return false;
    }
    std::vector<QRect> areas;
};

// With 1,000 callers waiting the pop-up was as tall as the screen, showed about 55 of them with
// no way to the others, and painted all 1,000 every second. It shows a few at a time, its wheel
// and its scroll bar reach every one, and each second only the waiting times in view are
// painted, as few as for a short queue.
TEST(QueueInfoWnd, AThousandCallersAreReachedAFewAtATime) {
    FixedAreaPopup<CQueueInfoWnd> popup;
    ASSERT_EQ(popup.ShowCallers(nullptr, {}, Callers(1000), {100, 100}), 1);
    EXPECT_EQ(popup.ShownRows(), CQueueInfoWnd::kMostRows);
    EXPECT_EQ(popup.height(),
              CQueueInfoWnd::kMostRows * popup.CallerRowHeight() + popup.HeaderRowHeight() + 2);
    ASSERT_NE(popup.ScrollBar(), nullptr);
    EXPECT_TRUE(popup.ScrollBar()->isVisible());
    EXPECT_TRUE(popup.rect().contains(popup.ScrollBar()->geometry()));

    struct Row {
        const char* what;
        std::function<void()> scroll;
        int first;
    };
    const auto wheel = [&popup](int delta) {
        const QPointF at(20, 40);
        QWheelEvent event(at, popup.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&popup, &event);
    };
    const int last = 1000 - CQueueInfoWnd::kMostRows;
    const Row rows[] = {
        {"the wheel a notch down", [&] { wheel(-120); }, 1},
        {"three notches down", [&] { wheel(-360); }, 4},
        {"a notch up", [&] { wheel(120); }, 3},
        {"a page down on the bar", [&] { popup.Scroll(SB_PAGEDOWN); },
         3 + CQueueInfoWnd::kMostRows},
        {"the bar's thumb dragged", [&] { emit popup.ScrollBar()->vScroll(SB_THUMBTRACK, 500); },
         500},
        {"to the end", [&] { popup.Scroll(SB_BOTTOM); }, last},
        {"past the end", [&] { wheel(-1200); }, last},
        {"to the top", [&] { popup.Scroll(SB_TOP); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.scroll();
        EXPECT_EQ(popup.FirstShownRow(), row.first);
        EXPECT_EQ(popup.ScrollBar()->GetPos(), row.first);
    }

    // A caller fewer keeps the rows in view as far as the callers reach.
    popup.Scroll(SB_BOTTOM);
    popup.Refresh(Callers(990));
    EXPECT_EQ(popup.FirstShownRow(), 990 - CQueueInfoWnd::kMostRows);

    // Painting costs the rows in view, not the queue.
    FixedAreaPopup<CQueueInfoWnd> shortQueue;
    ASSERT_EQ(shortQueue.ShowCallers(nullptr, {}, Callers(CQueueInfoWnd::kMostRows), {100, 100}),
              1);
    EXPECT_FALSE(shortQueue.ScrollBar()->isVisible());
    popup.Scroll(SB_TOP);
    EXPECT_LT(RecordedContent(popup), RecordedContent(shortQueue) * 11 / 10);

    // Each second: the waiting times of the rows in view, nothing else.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup, 30000));
    PaintedAreas painted;
    popup.installEventFilter(&painted);
    popup.OnTimer(CQueueInfoWnd::kRefreshTimer);
    ASSERT_FALSE(painted.areas.empty());
    const int split =
        CQueueInfoWnd::kWidth -
        (QFontMetrics(QFont("Liberation Sans", 9)).horizontalAdvance("00:00:00") + 10);
    for (const QRect& area : painted.areas) {
        EXPECT_GE(area.left(), split - 1);
        EXPECT_GE(area.top(), popup.HeaderRowHeight());
    }
}

// Callers' names were cut in a pop-up of fixed width: it widens to the widest, up to its most,
// and a name wider still is cut there.
TEST(QueueInfoWnd, NamesWidenThePopUpUpToItsMost) {
    struct Row {
        const char* what;
        std::string name;
        bool wider;
        bool widest;
    };
    const Row rows[] = {
        {"short names", "Ann", false, false},
        {"a long name", "A caller with a rather long name", true, false},
        {"a name longer than any room", std::string(200, 'W'), true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FixedAreaPopup<CQueueInfoWnd> popup;
        std::vector<QueueCaller> callers = Callers(3);
        callers[1].displayName = row.name;
        callers[1].remoteParty = "0301239876@pbx";
        ASSERT_EQ(popup.ShowCallers(nullptr, {}, callers, {100, 100}), 1);
        EXPECT_EQ(popup.width() > CQueueInfoWnd::kWidth, row.wider) << popup.width();
        EXPECT_EQ(popup.width() == CQueueInfoWnd::kMostWidth, row.widest) << popup.width();
        EXPECT_LE(popup.width(), CQueueInfoWnd::kMostWidth);
        if (row.wider && !row.widest) {
            // The whole text has its room.
            const QFontMetrics metrics(QFont("Liberation Sans", 9));
            EXPECT_GE(popup.width() - (metrics.horizontalAdvance("00:00:00") + 10) - 4,
                      metrics.horizontalAdvance(QString::fromStdString(row.name + " 0301239876")));
        }
    }
}

// With 1,000 callers and 200 changes a second, every change copied, measured and repainted the
// whole queue and the window fell seconds behind. A change costs the pop-up the callers it
// touches: only their rows in view are painted again, and one out of sight paints nothing.
TEST(QueueInfoWnd, ARefreshPaintsOnlyTheRowsInViewThatChanged) {
    struct Row {
        const char* what;
        std::function<void(std::vector<QueueCaller>&)> change;
        // The rows in view that must be painted, from first to last; none when first is -1.
        int first;
        int last;
    };
    const int lastInView = CQueueInfoWnd::kMostRows - 1;
    const Row rows[] = {
        {"a caller in view renamed", [](auto& c) { c[3].displayName = "Ann"; }, 3, 3},
        {"two neighbours in view renamed",
         [](auto& c) {
             c[6].displayName = "Bob";
             c[7].displayName = "Cy";
         },
         6, 7},
        {"a caller out of sight renamed", [](auto& c) { c[500].displayName = "Dan"; }, -1, -1},
        {"a caller in view left", [](auto& c) { c.erase(c.begin() + 5); }, 5, lastInView},
        {"a caller joined in view",
         [](auto& c) {
             c.insert(c.begin() + 9, QueueCaller{"999", "", PopupNow() - 1});
         },
         9, lastInView},
        {"a caller out of sight left", [](auto& c) { c.erase(c.begin() + 700); }, -1, -1},
        {"a caller joined at the end",
         [](auto& c) {
             c.push_back({"998", "", PopupNow()});
         },
         -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FixedAreaPopup<CQueueInfoWnd> popup;
        std::vector<QueueCaller> callers = Callers(1000);
        ASSERT_EQ(popup.ShowCallers(nullptr, {}, callers, {100, 100}), 1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup, 30000));
        // The entrance played to its end, and painted.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return popup.IsAnimated() && popup.AnimationFrame() < 0; }, 30000));
        QApplication::processEvents();
        const QRect geometry = popup.geometry();
        PaintedAreas painted;
        popup.installEventFilter(&painted);
        row.change(callers);
        popup.Refresh(callers);
        QApplication::processEvents();
        EXPECT_EQ(popup.geometry(), geometry);
        EXPECT_EQ(popup.Callers().size(), callers.size());
        if (row.first < 0) {
            EXPECT_TRUE(painted.areas.empty());
            continue;
        }
        ASSERT_FALSE(painted.areas.empty());
        QRect all;
        for (const QRect& area : painted.areas) {
            all |= area;
        }
        const int top = popup.HeaderRowHeight() + row.first * popup.CallerRowHeight();
        EXPECT_EQ(all.top(), top);
        EXPECT_EQ(all.bottom(), top + (row.last - row.first + 1) * popup.CallerRowHeight());
    }
}

// The pop-up takes in only the callers that changed: after a storm of joins, leaves and renames,
// far apart and side by side, in view and out of it, it shows what a pop-up shown with the
// callers of the end shows, pixel for pixel, and is as wide.
TEST(QueueInfoWnd, AfterAStormThePopUpShowsWhatOneShownAnewWould) {
    ManualClock clock;
    clock.SetWallSeconds(PopupNow());
    FixedAreaPopup<CQueueInfoWnd> popup;
    popup.SetClock(clock);
    std::vector<QueueCaller> callers = Callers(40);
    ASSERT_EQ(popup.ShowCallers(nullptr, {}, callers, {100, 100}), 1);
    uint32_t seed = 7;
    const auto next = [&seed](size_t below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<size_t>((seed >> 8) % below);
    };
    const std::string names[] = {"", "Ann", "A caller with a rather long name",
                                 std::string(120, 'W'), "Bob"};
    for (int change = 0; change < 600; ++change) {
        const size_t at = next(callers.size() + 1);
        switch (next(4)) {
            case 0:
                callers.insert(callers.begin() + static_cast<std::ptrdiff_t>(at),
                               QueueCaller{std::to_string(7000 + change) + "@pbx", names[next(5)],
                                           PopupNow() - change});
                break;
            case 1:
                if (callers.size() > 1 && at < callers.size()) {
                    callers.erase(callers.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            case 2:
                if (at < callers.size()) {
                    callers[at].displayName = names[next(5)];
                }
                break;
            default:
                // Two far apart in one refresh.
                callers.front().displayName = names[next(5)];
                callers.back().talkStart -= 1;
                break;
        }
        popup.Refresh(callers);
        if (change % 97 == 0) {
            popup.Scroll(SB_LINEDOWN);
        }
    }
    popup.Scroll(SB_TOP);
    ASSERT_EQ(popup.Callers().size(), callers.size());
    for (size_t i = 0; i < callers.size(); ++i) {
        EXPECT_EQ(QueueCallerText(popup.Callers()[i]), QueueCallerText(callers[i])) << i;
    }
    FixedAreaPopup<CQueueInfoWnd> fresh;
    fresh.SetClock(clock);
    ASSERT_EQ(fresh.ShowCallers(nullptr, {}, callers, {100, 100}), 1);
    EXPECT_EQ(popup.size(), fresh.size());
    EXPECT_EQ(popup.ShownRows(), fresh.ShownRows());
    EXPECT_TRUE(popup.RenderClient() == fresh.RenderClient());
}

TEST(ContactInfoWnd, ShowsThePictureFramedAndClosesWhenThePointerMovesOverIt) {
    FixedAreaPopup<CContactInfoWnd> popup;
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::red);
    popup.SetPicture(picture);
    ASSERT_EQ(popup.Show({200, 200}, false), 1);
    EXPECT_EQ(popup.geometry(), QRect(200, 200, 125, 85));
    const QImage image = popup.RenderClient();
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(7, 33, 49));
    EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(60, 40)), QColor(Qt::red));

    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), popup.mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&popup, &move);
    EXPECT_EQ(popup.ShownWindow(), nullptr);
}

}  // namespace
