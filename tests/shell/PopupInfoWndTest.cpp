/*
 * Tests CPopupInfoWnd through TestPopup. TestPopup fixes the placement rule, the content size, the
 * background and a 1000x700 work area, so the expected geometry and pixels are exact. The tests
 * cover clamped placement, showing without taking focus, pure white turning transparent on a
 * layered pop-up, the caption and frame pixels, the gradient helper, and mouse-leave notices
 * posted to an owner handle through a HeadlessLoop. They also cover the entrance animation, which
 * plays once for each showing, and HideOwnedBy, which reaches pop-ups through their owner widget
 * rather than through the parent chain.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <iterator>
#include <memory>
#include <vector>

#include "controls/CPopupInfoWnd.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"
#include "support/qt/QtTestApp.h"

namespace {

// A pop-up with the standard placement over a fixed work area, a flat background and a content
// size of the test's choice.
class TestPopup : public CPopupInfoWnd {
public:
    // The anchor is passed to PlaceStandard and the other arguments are ignored, so the placement
    // test checks the standard rule alone.
    int Place(const QPoint& at, int, const QSize&) override { return PlaceStandard(at); }
    void GetContentSize(QSize& size) override { size = content; }
    void DrawBackground(QPainter& painter, const QRect& rect) override {
        painter.fillRect(rect, background);
    }
    // The work area is fixed and does not depend on the screens, so the clamping numbers are the
    // same on any display.
    QRect WorkAreaAt(const QPoint&) const override { return work; }
    using CPopupInfoWnd::SetAnimation;
    using CPopupInfoWnd::SetCaption;
    using CPopupInfoWnd::SetKind;

    QSize content{100, 50};
    QColor background = Qt::white;
    QRect work{0, 0, 1000, 700};
};

// The window is the content plus 5 each way, so 100x50 becomes 105x55. Near the edges it moves to
// 1000 - 105 = 895 and 700 - 55 = 645. Negative anchors clamp to 0, and oversized content is cut
// to the work area. Anchor() still reports the requested point after the window moves.
TEST(PopupInfoWnd, StandardPlacementKeepsThePopupInsideTheWorkArea) {
    struct Row {
        const char* what;
        QSize content;
        QPoint anchor;
        QRect window;
    };
    const Row rows[] = {
        {"room enough", {100, 50}, {200, 300}, {200, 300, 105, 55}},
        {"near the right and bottom edges", {100, 50}, {950, 690}, {895, 645, 105, 55}},
        {"left of and above the work area", {100, 50}, {-30, -4}, {0, 0, 105, 55}},
        {"larger than the work area", {2000, 900}, {10, 10}, {0, 0, 1000, 700}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestPopup popup;
        popup.content = row.content;
        // The second argument is false here. The layered test passes true.
        ASSERT_EQ(popup.Show(row.anchor, false), 1);
        EXPECT_EQ(popup.geometry(), row.window);
        EXPECT_EQ(popup.WindowSize(), row.window.size());
        EXPECT_EQ(popup.Anchor(), row.anchor);
        EXPECT_TRUE(popup.isVisible());
    }
}

TEST(PopupInfoWnd, ShowingNeverTakesTheFocus) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    edit->setFocus();
    // Focus and activation arrive through the event loop, so the test waits for them rather than
    // checking at once.
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return edit->hasFocus(); }));

    TestPopup popup;
    popup.Show(QPoint(10, 10), false);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(QtTestApp::ProcessUntil([&] {
        return QApplication::focusWidget() == edit && window.isActiveWindow() &&
               !popup.isActiveWindow();
    }));
}

// Only exact white turns transparent. A background of 254,255,255 stays opaque, and a pop-up shown
// without layering paints white as white.
TEST(PopupInfoWnd, LayeredPopupSeesThroughPureWhiteOnly) {
    TestPopup popup;
    popup.content = QSize(40, 40);
    popup.Show(QPoint(0, 0), true);
    QImage seen = popup.RenderClient();
    // The flat white background inside the frame is gone; the frame's grey stays.
    EXPECT_EQ(qAlpha(seen.pixel(20, 20)), 0);
    EXPECT_EQ(seen.pixelColor(0, 0), QColor(86, 86, 86));

    popup.background = QColor(254, 255, 255);
    seen = popup.RenderClient();
    EXPECT_EQ(seen.pixelColor(20, 20), QColor(254, 255, 255));

    popup.Show(QPoint(0, 0), false);
    popup.background = Qt::white;
    EXPECT_EQ(popup.RenderClient().pixelColor(20, 20), QColor(Qt::white));
}

TEST(PopupInfoWnd, CaptionFrameAndCloseBox) {
    TestPopup popup;
    popup.SetCaption(true, true);
    popup.content = QSize(200, 80);
    popup.Show(QPoint(0, 0), false);
    // The close box's right edge is 179 + 16 = 195 = 200 - 5.
    EXPECT_EQ(popup.CaptionHeight(), 24);
    // Right edge 5 pixels inside the content width, centred in the caption.
    EXPECT_EQ(popup.CloseBoxRect(), QRect(179, 5, 16, 16));

    // The window is 205 wide for 200 of content. Columns 0 and 204 are the outer frame, and
    // columns 1 and 203 are the frame just inside it.
    const QImage seen = popup.RenderClient();
    EXPECT_EQ(seen.pixelColor(0, 5), QColor(86, 86, 86));
    EXPECT_EQ(seen.pixelColor(204, 40), QColor(76, 76, 76));
    EXPECT_EQ(seen.pixelColor(1, 40), QColor(26, 26, 26));
    EXPECT_EQ(seen.pixelColor(203, 40), QColor(20, 20, 20));
    // The caption is darkest at its middle and lighter towards both edges.
    const QColor middle = seen.pixelColor(100, 14);
    const QColor upper = seen.pixelColor(100, 3);
    const QColor lower = seen.pixelColor(100, 25);
    EXPECT_LT(middle.blue(), upper.blue());
    EXPECT_LT(middle.blue(), lower.blue());
    // Below the caption the background shows.
    EXPECT_EQ(seen.pixelColor(100, 40), QColor(Qt::white));

    TestPopup plain;
    plain.Show(QPoint(0, 0), false);
    EXPECT_EQ(plain.CaptionHeight(), 0);
    EXPECT_TRUE(plain.CloseBoxRect().isEmpty());
}

// 128 rows form 64 bands of 2 rows each, counted from the bottom. The top band, 63, gives
// 128*63/64 = 126, 64*63/64 = 63, and 255*63/64 = 251.02, so 251. Row 64 is band 31: 62, 31 and
// 123 from 123.5, which shows that fractions are dropped.
TEST(PopupInfoWnd, FillVerticalGradientBands) {
    QImage image(10, 128, QImage::Format_ARGB32);
    {
        QPainter painter(&image);
        FillVerticalGradient(painter, image.rect(), QColor(0, 0, 0), QColor(128, 64, 255));
    }
    // Band 0 at the bottom is the bottom colour; band 63 at the top is 63/64 of the way.
    EXPECT_EQ(image.pixelColor(5, 127), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(5, 0), QColor(126, 63, 251));
    EXPECT_EQ(image.pixelColor(5, 64), QColor(62, 31, 123));

    QImage flat(4, 4, QImage::Format_ARGB32);
    {
        QPainter painter(&flat);
        // Equal end colours give a flat fill.
        FillVerticalGradient(painter, flat.rect(), QColor(9, 8, 7), QColor(9, 8, 7));
    }
    EXPECT_EQ(flat.pixelColor(0, 0), QColor(9, 8, 7));
    EXPECT_EQ(flat.pixelColor(3, 3), QColor(9, 8, 7));
}

// The owner receives messages through a headless loop on a manual clock. It records the wParam of
// each WM_POPUP_MOUSELEAVE and ignores everything else.
class LeaveNoticeTest : public ::testing::Test {
protected:
    void MoveInside() {
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), popup.mapToGlobal(QPointF(10, 10)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the move at once, at 10,10 inside the pop-up.
        QApplication::sendEvent(&popup, &move);
    }
    void Leave() {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&popup, &leave);
        // The notice reaches the owner through the loop, so the loop is run until idle before the
        // checks.
        loop.RunUntilIdle();
    }

    ManualClock clock;
    HeadlessLoop loop{clock};
    std::vector<uint64_t> notices;
    MessageTarget owner{loop, [this](Message& m) {
                            if (m.code == WM_POPUP_MOUSELEAVE) {
                                notices.push_back(m.wParam);
                            }
                            return int64_t{0};
                        }};
    TestPopup popup;
};

// A leave with no earlier move sends nothing. Two moves arm the tracking once, so two leaves send
// a single notice carrying item id 42. Moving inside again arms it for one more notice.
TEST_F(LeaveNoticeTest, OneNoticePerExitAfterThePointerMovedInside) {
    popup.SetLeaveNotify(true);
    popup.SetItemId(42);
    // No widget owner is given. Notices go to the handle alone.
    popup.SetOwner(nullptr, owner.Handle());
    popup.Show(QPoint(0, 0), false);

    Leave();
    EXPECT_TRUE(notices.empty());

    MoveInside();
    MoveInside();
    EXPECT_TRUE(popup.IsLeaveTracking());
    Leave();
    Leave();
    EXPECT_EQ(notices, std::vector<uint64_t>{42});

    MoveInside();
    Leave();
    EXPECT_EQ(notices, (std::vector<uint64_t>{42, 42}));
}

TEST_F(LeaveNoticeTest, NoNoticeWithoutTheFlag) {
    popup.SetOwner(nullptr, owner.Handle());
    popup.Show(QPoint(0, 0), false);
    MoveInside();
    Leave();
    EXPECT_TRUE(notices.empty());
}

// The first paint builds the frames and starts the animation. Frame 1 shows the background in the
// top rows and white further down. A second paint keeps the same frames. AnimationFrame() returns
// -1 once the animation has run.
TEST(PopupInfoWnd, EntranceAnimatesOnceForEachShowing) {
    TestPopup popup;
    popup.SetAnimation(0, 5, popup.AnimationTimeMs());
    popup.background = QColor(10, 20, 30);
    popup.Show(QPoint(0, 0), false);
    popup.grab();
    EXPECT_TRUE(popup.IsAnimated());
    const size_t frames = popup.AnimationFrames().size();
    ASSERT_GT(frames, 1u);
    EXPECT_EQ(popup.AnimationFrame(), 0);
    // A roll down: after the first step the picture shows in the top rows, not yet below.
    const QImage& step = popup.AnimationFrames()[1];
    EXPECT_EQ(step.pixelColor(50, 5), QColor(10, 20, 30));
    EXPECT_EQ(step.pixelColor(50, 50), QColor(Qt::white));

    popup.grab();
    EXPECT_EQ(popup.AnimationFrames().size(), frames);
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return popup.AnimationFrame() == -1; }));

    // After the window is destroyed and shown again, the pop-up does not animate, and the frames
    // built earlier are kept.
    popup.DestroyWindow();
    EXPECT_FALSE(popup.isVisible());
    popup.Show(QPoint(0, 0), false);
    EXPECT_FALSE(popup.IsAnimated());
    popup.grab();
    EXPECT_EQ(popup.AnimationFrames().size(), frames);

    // Timer 1 ends in the hide step, which lets the next paint animate again.
    popup.Timers().Set(1, 100000);
    popup.OnTimer(1);
    EXPECT_FALSE(popup.Timers().IsRunning(1));
    EXPECT_FALSE(popup.IsAnimated());
}

// A window reaches the pop-ups its widgets own, though none of them is its child: every shown
// one goes, however deep inside the window its owner lies, except a message alert; pop-ups of
// other windows, of no owner and those already hidden are left alone.
TEST(PopupInfoWnd, AWindowHidesThePopupsItsWidgetsOwn) {
    QWidget frame;
    auto* pane = new QWidget(&frame);
    // The list is held by a unique_ptr so it can be deleted before its pop-up.
    auto ownedList = std::make_unique<QWidget>(pane);
    QWidget* list = ownedList.get();
    QWidget elsewhere;
    struct Row {
        const char* what;
        QWidget* owner;
        int32_t kind;
        bool shown;
        bool hidden;  // by the frame
    };
    const Row rows[] = {
        {"the frame's own", &frame, CPopupInfoWnd::kDialPad, true, true},
        {"a pane's dial pad", pane, CPopupInfoWnd::kDialPad, true, true},
        {"a list's row pop-up", list, CPopupInfoWnd::kHistory, true, true},
        {"a message alert", list, CPopupInfoWnd::kMessageAlert, true, false},
        {"another window's", &elsewhere, CPopupInfoWnd::kHistory, true, false},
        {"one without an owner", nullptr, CPopupInfoWnd::kHistory, true, false},
        {"one not shown", list, CPopupInfoWnd::kHistory, false, false},
    };
    // Declared after the widgets, so the pop-ups are destroyed first.
    std::vector<std::unique_ptr<TestPopup>> popups;
    for (const Row& row : rows) {
        auto popup = std::make_unique<TestPopup>();
        popup->SetKind(row.kind);
        popup->SetOwner(row.owner, TargetHandle());
        if (row.shown) {
            popup->Show(QPoint(10, 10), false);
        }
        popups.push_back(std::move(popup));
    }
    CPopupInfoWnd::HideOwnedBy(frame);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(popups[i]->isVisible(), rows[i].shown && !rows[i].hidden);
        EXPECT_EQ(popups[i]->IsWindowCreated(), rows[i].shown && !rows[i].hidden);
    }
    // An owner that went before its pop-up leaves nothing behind to reach.
    ownedList.reset();
    EXPECT_EQ(popups[2]->Owner(), nullptr);
    popups[2]->Show(QPoint(10, 10), false);
    CPopupInfoWnd::HideOwnedBy(frame);
    EXPECT_TRUE(popups[2]->isVisible());
}

}  // namespace
