#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolTip>
#include <memory>
#include <string>

#include "app/ProgramPanes.h"
#include "frame/CHalyxMenu.h"
#include "frame/CMainFrame.h"
#include "frame/CaptionButton.h"
#include "frame/FrameChrome.h"
#include "frame/FrameClientArea.h"
#include "frame/FrameDragOutline.h"
#include "frame/FrameGeometry.h"
#include "frame/FrameTaskbar.h"
#include "shell/TrayDoubles.h"
#include "start/CHalyxApp.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ThrowawayApp.h"

namespace {

// A frame made as the program makes it, with the program's panes, at a known place, shown and
// active.
class FrameChromeTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<CHalyxApp>(ThrowawayAppSetup(dir.path().toStdString()));
        ASSERT_TRUE(app->InitInstance());
        frame = std::make_unique<CMainFrame>(*app, ProgramPanes());
        Prepare();
        ASSERT_TRUE(frame->Create());
        frame->show();
        frame->setGeometry(kPlace);
        frame->activateWindow();
        ASSERT_TRUE(QtTestApp::ProcessUntil([this] { return frame->isActiveWindow(); }));
    }
    // Before the frame is made.
    virtual void Prepare() {}
    void TearDown() override {
        frame.reset();
        app->ExitInstance();
        app.reset();
    }

    // Sends a mouse event at a point of the frame (frame coordinates); the screen point is
    // given where the window moves under the mouse.
    void Mouse(QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::LeftButton) {
        MouseAt(type, local, frame->mapToGlobal(local), button);
    }
    void MouseAt(QEvent::Type type, QPoint local, QPoint global,
                 Qt::MouseButton button = Qt::LeftButton) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ? button
            : type == QEvent::MouseMove                                             ? heldButtons
                                                                                    : Qt::NoButton;
        heldButtons = held;
        QMouseEvent event(type, QPointF(local), QPointF(global),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &event);
    }
    void Click(QPoint local) {
        Mouse(QEvent::MouseButtonPress, local);
        Mouse(QEvent::MouseButtonRelease, local);
    }
    QPoint CentreOf(int button) const { return frame->Chrome().Button(button).rect.center(); }

    static inline const QRect kPlace{40, 30, 900, 600};
    QTemporaryDir dir;
    std::unique_ptr<CHalyxApp> app;
    std::unique_ptr<CMainFrame> frame;
    Qt::MouseButtons heldButtons = Qt::NoButton;
};

TEST_F(FrameChromeTest, FrameIsFramelessAndPaintsItsBordersAndCaptionLines) {
    EXPECT_TRUE(frame->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(frame->geometry(), kPlace);
    EXPECT_EQ(frame->Client().geometry(), QRect(12, 37, 876, 551));

    const QImage picture = frame->grab().toImage();
    const QColor border(45, 63, 89);
    for (const QPoint& point : {QPoint(5, 300), QPoint(895, 300), QPoint(450, 595)}) {
        SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
        EXPECT_EQ(picture.pixelColor(point), border);
    }
    // The two lines across the caption band, clear of the logo, title and buttons.
    EXPECT_EQ(picture.pixelColor(300, 28), border);
    EXPECT_EQ(picture.pixelColor(300, 29), QColor(81, 113, 162));
}

TEST_F(FrameChromeTest, CaptionButtonsHaveTheirPlacesToolTipsAndPictures) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frame->Chrome().Button(i).rect.top(), 5);
    }
    EXPECT_EQ(frame->Chrome().Button(CaptionButton::kClose).rect.right() + 1, 900 - 5);
    const CaptionButton& maximize = frame->Chrome().Button(CaptionButton::kMaximize);
    EXPECT_EQ(maximize.ToolTip(false), "Maximize");
    EXPECT_EQ(maximize.ToolTip(true), "Restore Down");
    EXPECT_EQ(frame->Chrome().Button(CaptionButton::kHideInTray).ToolTip(false),
              "Hide in the System Tray");
    // Hovering makes a button hot, pressing shows the pressed picture; while maximized the
    // maximize button shows the restore pictures.
    Mouse(QEvent::MouseMove, CentreOf(CaptionButton::kMaximize));
    EXPECT_TRUE(maximize.hot);
    EXPECT_EQ(maximize.Picture(false).cacheKey(), maximize.images[CaptionButton::kHot].cacheKey());
    EXPECT_EQ(maximize.Picture(true).cacheKey(),
              maximize.images[3 + CaptionButton::kHot].cacheKey());
    Mouse(QEvent::MouseMove, QPoint(300, 15));
    EXPECT_FALSE(maximize.hot);

    // The tool tip over a button names it, and follows the maximized state.
    struct Row {
        int button;
        bool maximized;
        const char* text;
    };
    const Row tips[] = {{CaptionButton::kClose, false, "Close"},
                        {CaptionButton::kMaximize, false, "Maximize"},
                        {CaptionButton::kMaximize, true, "Restore Down"},
                        {CaptionButton::kMinimize, false, "Minimize"}};
    for (const Row& row : tips) {
        SCOPED_TRACE(row.text);
        if (frame->IsMaximized() != row.maximized) {
            frame->ToggleMaximizeTo(QRect(0, 0, 1024, 700));
        }
        const QPoint at = CentreOf(row.button);
        QHelpEvent help(QEvent::ToolTip, at, frame->mapToGlobal(at));
        QApplication::sendEvent(frame.get(), &help);
        EXPECT_EQ(QToolTip::text(), row.text);
    }
}

TEST_F(FrameChromeTest, ButtonActsOnlyWhenReleasedOverIt) {
    // Close pressed, released elsewhere: nothing.
    Mouse(QEvent::MouseButtonPress, CentreOf(CaptionButton::kClose));
    Mouse(QEvent::MouseMove, QPoint(300, 15));
    Mouse(QEvent::MouseButtonRelease, QPoint(300, 15));
    EXPECT_FALSE(app->ClosingFlag());
    EXPECT_EQ(frame->geometry(), kPlace);

    Mouse(QEvent::MouseMove, CentreOf(CaptionButton::kMaximize));
    Click(CentreOf(CaptionButton::kMaximize));
    EXPECT_TRUE(frame->IsMaximized());
    Mouse(QEvent::MouseMove, CentreOf(CaptionButton::kMaximize));
    Click(CentreOf(CaptionButton::kMaximize));
    EXPECT_FALSE(frame->IsMaximized());
    EXPECT_EQ(frame->geometry(), kPlace);

    Mouse(QEvent::MouseMove, CentreOf(CaptionButton::kMinimize));
    Click(CentreOf(CaptionButton::kMinimize));
    EXPECT_TRUE(frame->isMinimized());
    frame->showNormal();

    Mouse(QEvent::MouseMove, CentreOf(CaptionButton::kClose));
    Click(CentreOf(CaptionButton::kClose));
    EXPECT_TRUE(app->ClosingFlag());
}

TEST_F(FrameChromeTest, OwnMaximizeCoversTheWorkAreaAndGivesTheRectangleBack) {
    const QRect work(0, 0, 1024, 700);
    frame->ToggleMaximizeTo(work);
    EXPECT_TRUE(frame->IsMaximized());
    EXPECT_EQ(frame->geometry(), work);
    EXPECT_EQ(frame->NormalRect(), kPlace);
    EXPECT_EQ(frame->Client().geometry(), QRect(12, 37, 1000, 651));
    // The buttons follow the new width.
    EXPECT_EQ(frame->Chrome().Button(CaptionButton::kClose).rect.right() + 1, 1024 - 5);
    // Sizing is off while maximized.
    Mouse(QEvent::MouseButtonPress, QPoint(1, 300));
    EXPECT_FALSE(frame->Chrome().IsSizing());
    Mouse(QEvent::MouseButtonRelease, QPoint(1, 300));
    frame->ToggleMaximizeTo(work);
    EXPECT_FALSE(frame->IsMaximized());
    EXPECT_EQ(frame->geometry(), kPlace);

    // A double click in the caption does the same, twice gives the exact rectangle back.
    Mouse(QEvent::MouseButtonDblClick, QPoint(300, 15));
    Mouse(QEvent::MouseButtonRelease, QPoint(300, 15));
    EXPECT_TRUE(frame->IsMaximized());
    Mouse(QEvent::MouseButtonDblClick, QPoint(300, 15));
    Mouse(QEvent::MouseButtonRelease, QPoint(300, 15));
    EXPECT_FALSE(frame->IsMaximized());
    EXPECT_EQ(frame->geometry(), kPlace);
}

QWidget* DragOutline() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "frameDragOutline") {
            return window;
        }
    }
    return nullptr;
}

TEST_F(FrameChromeTest, BorderDragShowsAnOutlineAndKeepsTheMinimumWidth) {
    const QSize minimum = frame->minimumSize();
    ASSERT_GT(minimum.width(), 0);
    const QPoint start = frame->mapToGlobal(QPoint(1, 300));
    Mouse(QEvent::MouseMove, QPoint(1, 300));
    EXPECT_EQ(frame->Chrome().CursorShape(), Qt::SizeHorCursor);
    MouseAt(QEvent::MouseButtonPress, QPoint(1, 300), start);
    ASSERT_TRUE(frame->Chrome().IsSizing());
    // The left edge dragged far to the right: the outline follows, the window waits.
    MouseAt(QEvent::MouseMove, QPoint(801, 300), start + QPoint(800, 0));
    EXPECT_EQ(frame->Chrome().TrackingRect(), QRect(kPlace.x() + 800, 30, 100, 600));
    ASSERT_NE(DragOutline(), nullptr);
    EXPECT_TRUE(DragOutline()->isVisible());
    EXPECT_EQ(DragOutline()->geometry(), frame->Chrome().TrackingRect());
    EXPECT_EQ(frame->geometry(), kPlace);
    MouseAt(QEvent::MouseButtonRelease, QPoint(801, 300), start + QPoint(800, 0));
    EXPECT_FALSE(frame->Chrome().IsSizing());
    EXPECT_FALSE(DragOutline()->isVisible());
    const int right = kPlace.x() + kPlace.width();
    EXPECT_EQ(frame->geometry(), QRect(right - minimum.width(), 30, minimum.width(), 600));
}

TEST_F(FrameChromeTest, CancelledDragKeepsTheSizeReachedWithoutTheMinimum) {
    const QPoint start = frame->mapToGlobal(QPoint(899, 599));
    MouseAt(QEvent::MouseButtonPress, QPoint(899, 599), start);
    MouseAt(QEvent::MouseMove, QPoint(999, 549), start + QPoint(100, -50));
    frame->Chrome().OnCancelMode();
    EXPECT_FALSE(frame->Chrome().IsSizing());
    EXPECT_EQ(frame->geometry(), QRect(40, 30, 1000, 550));
}

TEST_F(FrameChromeTest, CaptionDragMovesTheWindow) {
    const QPoint start = frame->mapToGlobal(QPoint(300, 15));
    MouseAt(QEvent::MouseButtonPress, QPoint(300, 15), start);
    ASSERT_TRUE(frame->Chrome().IsMoving());
    // The window moves under the mouse, so the point stays where it was in the window.
    MouseAt(QEvent::MouseMove, QPoint(300, 15), start + QPoint(30, 20));
    MouseAt(QEvent::MouseMove, QPoint(300, 15), start + QPoint(35, 10));
    MouseAt(QEvent::MouseButtonRelease, QPoint(300, 15), start + QPoint(35, 10));
    EXPECT_FALSE(frame->Chrome().IsMoving());
    EXPECT_EQ(frame->geometry(), kPlace.translated(35, 10));
}

TEST_F(FrameChromeTest, HoverBandAndGripOpenTheHoverMenuThroughTimerSix) {
    const QRect band = frame->HoverBand();
    ASSERT_FALSE(band.isEmpty());
    EXPECT_EQ(band.bottom() + 1, 600);
    EXPECT_EQ(band.right() + 1, 900 - 12);
    const QPoint inBand = band.center();
    QCursor::setPos(frame->mapToGlobal(inBand));
    Mouse(QEvent::MouseMove, inBand);
    EXPECT_EQ(frame->FrameTimerInterval(CMainFrame::kTimerHoverMenu), 500);
    frame->OnTimer(CMainFrame::kTimerHoverMenu);
    EXPECT_TRUE(frame->HoverMenu().IsShown());
    EXPECT_EQ(frame->HoverMenu().geometry(), frame->HoverMenuRect());
    EXPECT_EQ(frame->FrameTimerInterval(CMainFrame::kTimerHoverMenu), -1);

    // Out of the band the menu closes.
    Mouse(QEvent::MouseMove, QPoint(5, 300));
    EXPECT_FALSE(frame->HoverMenu().IsShown());

    // The timer finds the pointer gone from the band: no menu.
    Mouse(QEvent::MouseMove, inBand);
    QCursor::setPos(frame->mapToGlobal(QPoint(5, 300)));
    frame->OnTimer(CMainFrame::kTimerHoverMenu);
    EXPECT_FALSE(frame->HoverMenu().IsShown());

    // A click on the grip opens it after 10 ms; the hand cursor shows there.
    const QPoint grip = frame->Chrome().GripArea().center();
    ASSERT_TRUE(band.contains(grip));
    QCursor::setPos(frame->mapToGlobal(grip));
    Mouse(QEvent::MouseMove, grip);
    EXPECT_EQ(frame->Chrome().CursorShape(), Qt::PointingHandCursor);
    Click(grip);
    EXPECT_EQ(frame->FrameTimerInterval(CMainFrame::kTimerHoverMenu), 10);
    frame->OnTimer(CMainFrame::kTimerHoverMenu);
    EXPECT_TRUE(frame->HoverMenu().IsShown());

    // The mouse leaves the application: the menu closes. The last check must have seen the
    // pointer inside (over the menu's upper edge, which lies on the offscreen screen; the grip
    // itself is below it, where a stray check of the running timer would count it outside).
    QCursor::setPos(frame->mapToGlobal(frame->HoverMenu().geometry().topLeft() + QPoint(20, 4)));
    frame->OnTimer(CMainFrame::kTimerMouseOutside);
    ASSERT_TRUE(frame->Chrome().IsMouseInside());
    ASSERT_TRUE(frame->HoverMenu().IsShown());
    QCursor::setPos(frame->mapToGlobal(QPoint(-200, -200)));
    frame->OnTimer(CMainFrame::kTimerMouseOutside);
    EXPECT_FALSE(frame->Chrome().IsMouseInside());
    EXPECT_FALSE(frame->HoverMenu().IsShown());
}

TEST_F(FrameChromeTest, MouseOutsideTimerClosesAMenuThePointerLeftInsideTheFrame) {
    EXPECT_EQ(frame->FrameTimerInterval(CMainFrame::kTimerMouseOutside), 100);
    QCursor::setPos(frame->mapToGlobal(frame->HoverBand().center()));
    frame->OnTimer(CMainFrame::kTimerHoverMenu);
    ASSERT_TRUE(frame->HoverMenu().IsShown());
    // Over the menu, it stays; over the watch view above it, it closes.
    QCursor::setPos(frame->mapToGlobal(frame->HoverMenu().geometry().center()));
    frame->OnTimer(CMainFrame::kTimerMouseOutside);
    EXPECT_TRUE(frame->HoverMenu().IsShown());
    QCursor::setPos(frame->mapToGlobal(frame->Client().geometry().center()));
    frame->OnTimer(CMainFrame::kTimerMouseOutside);
    EXPECT_TRUE(frame->Chrome().IsMouseInside());
    EXPECT_FALSE(frame->HoverMenu().IsShown());
}

TEST_F(FrameChromeTest, ACaptionButtonGoesOutWhenThePointerJumpsOffIt) {
    // A jump sends the frame neither a move nor a leave; the mouse-outside timer looks. The
    // window lies wholly on the offscreen screen, where the pointer finds windows.
    frame->setGeometry(QRect(20, 20, 700, 500));
    struct Row {
        const char* where;
        QPoint screenPoint;
    };
    const Row rows[] = {
        {"onto a pane inside the frame", frame->mapToGlobal(frame->Client().geometry().center())},
        {"onto the caption beside the buttons", frame->mapToGlobal(QPoint(300, 15))},
        {"off the window", frame->mapToGlobal(QPoint(-200, -200))},
    };
    const CaptionButton& close = frame->Chrome().Button(CaptionButton::kClose);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        QCursor::setPos(frame->mapToGlobal(CentreOf(CaptionButton::kClose)));
        Mouse(QEvent::MouseMove, CentreOf(CaptionButton::kClose));
        ASSERT_TRUE(close.hot);
        frame->OnTimer(CMainFrame::kTimerMouseOutside);
        EXPECT_TRUE(close.hot) << "the pointer still rests on it";
        QCursor::setPos(row.screenPoint);
        frame->OnTimer(CMainFrame::kTimerMouseOutside);
        EXPECT_FALSE(close.hot);
        EXPECT_EQ(close.Picture(false).cacheKey(), close.images[CaptionButton::kNormal].cacheKey());
    }
}

TEST_F(FrameChromeTest, WithoutANotificationAreaHidingInTheTrayMinimises) {
    ASSERT_NE(frame->TrayIcon(), nullptr);
    EXPECT_FALSE(frame->TrayIcon()->IsInTray());
    Mouse(QEvent::MouseMove, CentreOf(CaptionButton::kHideInTray));
    Click(CentreOf(CaptionButton::kHideInTray));
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_FALSE(frame->IsHiddenInTray());
}

// The same frame on a desktop with a notification area and a taskbar.
class FrameWithTray : public FrameChromeTest {
protected:
    void Prepare() override {
        frame->SetNotificationArea(std::make_unique<RecordingArea>(area));
        frame->SetTaskbarFactory([this] { return std::make_unique<RecordingTaskbar>(taskbar); });
    }

    RecordingArea::State area;
    RecordingTaskbar::State taskbar;
};

TEST_F(FrameWithTray, TrayButtonHidesTheWindowThereAndTheMenuBringsItBack) {
    ASSERT_TRUE(frame->TrayIcon()->IsInTray());
    EXPECT_EQ(area.toolTip, "Halyx Console");
    std::vector<std::vector<MenuItemModel>> menus;
    int choice = 0;
    frame->TrayIcon()->SetMenuTracker([&](const std::vector<MenuItemModel>& menu, const QPoint&) {
        menus.push_back(menu);
        return choice;
    });

    Mouse(QEvent::MouseMove, CentreOf(CaptionButton::kHideInTray));
    Click(CentreOf(CaptionButton::kHideInTray));
    EXPECT_TRUE(frame->IsHiddenInTray());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(frame->isMinimized());
    ASSERT_EQ(area.shown.size(), 1u);
    EXPECT_EQ(area.shown[0].text, "Halyx minimized to the system tray");
    EXPECT_EQ(area.shown[0].title, "Halyx");
    EXPECT_EQ(area.shown[0].timeoutMs, 11000);

    // The menu's first entry now reads "Show" and brings the window back.
    choice = CMainFrame::kTrayDefaultCommand;
    frame->TrayIcon()->OnTrayNotification(CMainFrame::kTrayIconId, CHalyxTrayIcon::kRButtonUp);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].front().id, CMainFrame::kTrayDefaultCommand);
    EXPECT_EQ(menus[0].front().text, "Show");
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->IsHiddenInTray());

    // A double click runs the default command: hidden again.
    frame->TrayIcon()->OnTrayNotification(CMainFrame::kTrayIconId, CHalyxTrayIcon::kLButtonDblClk);
    EXPECT_TRUE(frame->IsHiddenInTray());

    // The call manager's notices show beside the icon.
    frame->ShowBalloonTip("Connected", "Halyx", ShellServices::kBalloonInfo, 10);
    EXPECT_EQ(area.shown.back().text, "Connected");
}

TEST_F(FrameWithTray, TaskbarButtonShowsTheOverlayUntilTheCallManagerRegisters) {
    // Made at the first showing, while not connected.
    ASSERT_TRUE(frame->HasTaskbar());
    EXPECT_TRUE(frame->IsDisconnectedOverlayShown());
    ASSERT_EQ(taskbar.calls.size(), 1u);
    EXPECT_EQ(taskbar.calls[0].description, "Halyx is disconnected");

    // What the call manager calls when the registration completes and when the link ends.
    frame->RemoveDisconnectedOverlay();
    frame->UpdateThumbBar(true);
    EXPECT_FALSE(frame->IsDisconnectedOverlayShown());
    EXPECT_EQ(taskbar.calls.back().what, "add");
    frame->UpdateThumbBar(false);
    frame->ShowDisconnectedOverlay("Halyx is disconnected");
    EXPECT_EQ(taskbar.calls.back().what, "overlay");
    EXPECT_TRUE(frame->Taskbar().ButtonsAdded());
    EXPECT_EQ(frame->Taskbar().State(), 0);
}

}  // namespace
