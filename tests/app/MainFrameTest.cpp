// The main frame as the operator meets it: its activation, the desktop's window commands, the
// caption's menu while an update check runs, and the overlay of the shut-down.
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ProgramFixture.h"
#include "controls/CDimWnd.h"
#include "controls/WindowUtilities.h"
#include "frame/CConsoleWndBase.h"
#include "frame/CMainFrame.h"
#include "frame/CaptionButton.h"
#include "frame/FrameChrome.h"
#include "frame/FrameClientArea.h"
#include "frame/FrameUpdateCheck.h"
#include "panes/CHalyxMessengerWnd.h"
#include "profile/GeneralConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "support/UpdateServer.h"

namespace {

class MainFrameInUse : public WholeProgram {
protected:
    void Start() {
        StartExchange();
        StartConsole();
        Activate();
    }
    void Activate() {
        Frame().activateWindow();
        ASSERT_TRUE(ProcessUntil([this] { return Frame().isActiveWindow(); }));
    }
    // Another window of the desktop takes the activation.
    void Deactivate() {
        other.show();
        other.activateWindow();
        ASSERT_TRUE(ProcessUntil([this] { return !Frame().isActiveWindow(); }));
    }

    // Drags a pane by its title band until its centre lies on the target's, and drops it.
    static void DragOnto(CConsoleWndBase& dragged, const CConsoleWndBase& target) {
        const QPoint grip(40, 8);
        const QPoint start = dragged.mapToParent(grip);
        const QPoint end = start + (target.geometry().center() - dragged.geometry().center());
        auto send = [&dragged](QEvent::Type type, QPoint inParent, Qt::MouseButtons held) {
            const QPoint local = dragged.mapFromParent(inParent);
            QMouseEvent event(type, QPointF(local), QPointF(dragged.mapToGlobal(local)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                              Qt::NoModifier);
            QApplication::sendEvent(&dragged, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        constexpr int kSteps = 4;
        for (int step = 1; step <= kSteps; ++step) {
            send(QEvent::MouseMove, start + (end - start) * step / kSteps, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, end, Qt::NoButton);
    }

    // Runs a pane's slide step by step; the number of steps that left the pane elsewhere than
    // the point the step took off the queue.
    static int StepsOffThePath(CConsoleWndBase& pane) {
        int off = 0;
        while (!pane.SlideQueue().empty()) {
            const QPoint next = pane.SlideQueue().front();
            pane.OnTimer(CConsoleWndBase::kTimerSlide);
            off += pane.pos() == next ? 0 : 1;
        }
        return off;
    }

    // The colour a frame-top band shows at its top-left pixel, with the caption active or not.
    static std::string BandCorner(bool frameActive) {
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        PaintFrameTopBand(painter, image.rect(), frameActive);
        painter.end();
        return image.pixelColor(0, 0).name().toStdString();
    }
    static std::string ShownCorner(CConsoleWndBase& pane) {
        return pane.grab().toImage().pixelColor(0, 0).name().toStdString();
    }

    // Opens the caption's menu; whether it opened (it is closed again at once).
    bool CaptionMenuOpens() {
        bool opened = false;
        bool looked = false;
        QTimer::singleShot(0, &Frame(), [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = true;
                popup->close();
            }
            looked = true;
        });
        Frame().OnCaptionMenu(Frame().mapToGlobal(QPoint(100, 10)));
        EXPECT_TRUE(ProcessUntil([&] { return looked; }));
        return opened;
    }

    QWidget other;
};

TEST_F(MainFrameInUse, ADeactivationLeavesTheNextSlidesOfThePanesAlone) {
    Start();
    Deactivate();
    Activate();

    // The history pane dropped on the phone: both slide to their new places, point by point.
    CConsoleWndBase& dialer = *Frame().DialerPane();
    CConsoleWndBase& history = *Frame().HistoryPane();
    ASSERT_TRUE(dialer.isVisible());
    ASSERT_TRUE(history.isVisible());
    const QPoint dialerFrom = dialer.pos();
    DragOnto(history, dialer);
    ASSERT_TRUE(dialer.IsSliding()) << "the drop found no target";
    ASSERT_GT(dialer.SlideQueue().size(), 2u);
    EXPECT_EQ(StepsOffThePath(dialer), 0);
    EXPECT_EQ(StepsOffThePath(history), 0);
    EXPECT_NE(dialer.pos(), dialerFrom);

    // The messenger's lists slide apart for a conversation.
    CHalyxMessengerWnd& messenger = Messenger();
    messenger.LayoutLists(true, true);
    ASSERT_GT(messenger.ListSlideQueue().size(), 2u);
    int off = 0;
    while (!messenger.ListSlideQueue().empty()) {
        const int next = messenger.ListSlideQueue().front().y();
        messenger.OnTimer(CHalyxMessengerWnd::kTimerSlideLists);
        off += messenger.MessageList()->y() == next ? 0 : 1;
    }
    EXPECT_EQ(off, 0);
}

TEST_F(MainFrameInUse, APaneDroppedWhereItAlreadyLiesLosesTheShapeOfTheMove) {
    Start();
    CConsoleWndBase& dialer = *Frame().DialerPane();
    CConsoleWndBase& history = *Frame().HistoryPane();
    auto settled = [&] {
        return !dialer.IsSliding() && !history.IsSliding() &&
               !Frame().Client().IsTimerRunning(FrameClientArea::kTimerDockSlide);
    };
    // The history pane stops at the top edge, on the phone's corner: it has nowhere to slide.
    DragOnto(history, dialer);
    ASSERT_TRUE(ProcessUntil(settled));
    ASSERT_EQ(history.pos(), QPoint(0, 0));
    EXPECT_TRUE(history.mask().isEmpty());
    EXPECT_TRUE(dialer.mask().isEmpty());

    // Displaced in the next swap, it grows to its new place and paints all of it.
    DragOnto(dialer, history);
    ASSERT_TRUE(ProcessUntil(settled));
    EXPECT_TRUE(history.mask().isEmpty());
    EXPECT_TRUE(dialer.mask().isEmpty());
}

TEST_F(MainFrameInUse, ThePanesUnderTheCaptionTakeItsColourWhenTheActivationChanges) {
    Start();
    std::vector<CConsoleWndBase*> top;
    for (CConsoleWndBase* pane : {Frame().DialerPane(), Frame().MessengerPane()}) {
        ASSERT_TRUE(pane->isVisible());
        ASSERT_EQ(pane->y(), 0) << pane->objectName().toStdString();
        top.push_back(pane);
    }
    ASSERT_NE(BandCorner(true), BandCorner(false));
    const std::pair<const char*, bool> changes[] = {{"inactive", false}, {"active again", true}};
    for (const auto& [what, active] : changes) {
        SCOPED_TRACE(what);
        if (active) {
            Activate();
        } else {
            Deactivate();
        }
        for (CConsoleWndBase* pane : top) {
            SCOPED_TRACE(pane->objectName().toStdString());
            EXPECT_EQ(ShownCorner(*pane), BandCorner(active));
        }
    }
}

#if HALYX_UPDATER
TEST_F(MainFrameInUse, TheCaptionMenuStaysShutWhileAnUpdateCheckRuns) {
    UpdateServer server;
    ASSERT_TRUE(server.Start(kUpdateKeyHex)) << server.LastError();
    Start();
    EXPECT_TRUE(CaptionMenuOpens());

    // The check hangs on a server that never answers; it has no window yet.
    app->GetProfile()->GetConfig()->GetGeneralConfig().updateServer = server.BaseUrl("conf=stall");
    Frame().OnCheckForUpdates();
    ASSERT_NE(Frame().Updates(), nullptr);
    ASSERT_TRUE(Frame().Updates()->HasUpdater());
    ASSERT_FALSE(Frame().Updates()->IsWindowOpen());
    EXPECT_FALSE(CaptionMenuOpens());

    // The exit command ends the check, and the shut-down goes on.
    ExitConsole();
    EXPECT_FALSE(Frame().Updates()->HasUpdater());
}
#endif

// Records the overlay's paints with its text and whether the configuration was saved then.
class OverlayPaints final : public QObject {
public:
    OverlayPaints(CMainFrame& frame) : frame_(frame) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            paints.emplace_back(frame_.Dimmer().Text().toStdString(), frame_.IsSaved());
        }
        return false;
    }
    std::vector<std::pair<std::string, bool>> paints;

private:
    CMainFrame& frame_;
};

TEST_F(MainFrameInUse, SavingConfigurationIsOnTheScreenBeforeTheSaveStarts) {
    Start();
    OverlayPaints watch(Frame());
    Frame().Dimmer().installEventFilter(&watch);
    ExitConsole();
    Frame().Dimmer().removeEventFilter(&watch);
    const std::pair<std::string, bool> closing{"Closing connections...", false};
    const std::pair<std::string, bool> saving{"Saving configuration...", false};
    EXPECT_NE(std::find(watch.paints.begin(), watch.paints.end(), closing), watch.paints.end());
    EXPECT_NE(std::find(watch.paints.begin(), watch.paints.end(), saving), watch.paints.end());
}

TEST_F(MainFrameInUse, TheDesktopsWindowCommandsReachTheFrame) {
    Start();
    CMainFrame& frame = Frame();
    auto restores = [this] {
        const std::string log = Log();
        std::vector<std::string> found;
        for (size_t at = log.find("Restore main form. "); at != std::string::npos;
             at = log.find("Restore main form. ", at + 1)) {
            found.push_back(log.substr(at + 19, 1));
        }
        return found;
    };
    struct Row {
        const char* what;
        Qt::WindowStates state;
        bool minimized;
        bool maximized;
        std::vector<std::string> restores;  // the show commands logged so far
    };
    const Row rows[] = {
        {"maximized", Qt::WindowMaximized, false, true, {}},
        {"minimized from maximized", Qt::WindowMaximized | Qt::WindowMinimized, true, true, {}},
        {"restored to maximized", Qt::WindowMaximized, false, true, {"2"}},
        {"restored to normal", Qt::WindowNoState, false, false, {"2", "3"}},
        {"minimized", Qt::WindowMinimized, true, false, {"2", "3"}},
        {"restored", Qt::WindowNoState, false, false, {"2", "3", "2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        frame.setWindowState(row.state);
        EXPECT_EQ(frame.IsMinimizedFlag(), row.minimized);
        EXPECT_EQ(frame.IsMaximizedFlag(), row.maximized);
        EXPECT_EQ(restores(), row.restores);
    }

    // The caption's maximize button gives a window the desktop maximized its rectangle back.
    frame.setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(frame.IsMaximizedFlag());
    frame.ToggleMaximize();
    EXPECT_FALSE(frame.isMaximized());
    EXPECT_FALSE(frame.IsMaximizedFlag());

    // The caption's minimise button goes the same way.
    const QPoint button = frame.Chrome().Button(CaptionButton::kMinimize).rect.center();
    for (QEvent::Type type :
         {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(button), QPointF(frame.mapToGlobal(button)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&frame, &event);
    }
    EXPECT_TRUE(frame.isMinimized());
    EXPECT_TRUE(frame.IsMinimizedFlag());
}

}  // namespace
