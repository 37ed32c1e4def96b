#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "calls/watch/QueueCallerMap.h"
#include "calls/watch/WatchedPhone.h"
#include "platform/ManualClock.h"
#include "views/CContactInfoWnd.h"
#include "views/CQueueInfoWnd.h"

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
    const Row rows[] = {
        {{"555", "Ann <b>", 0}, "Ann <b> [555]"},
        {{"555", "", 0}, "555"},
    };
    for (const Row& row : rows) {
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
        {"more callers than the work area holds", 200, {100, 100}, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FixedAreaPopup<CQueueInfoWnd> popup;
        ASSERT_EQ(popup.ShowCallers(nullptr, {}, Callers(row.callers), row.anchor), 1);
        const int height = std::min(row.callers * popup.CallerRowHeight() + popup.HeaderRowHeight(),
                                    popup.work.height() - 2) +
                           2;
        EXPECT_EQ(popup.geometry().size(), QSize(CQueueInfoWnd::kWidth, height));
        EXPECT_EQ(popup.geometry().left(),
                  row.rightAligned ? 1000 - CQueueInfoWnd::kWidth : row.anchor.x());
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
