// What the screen shows is what the windows draw: a pane dragged across the cards and back, or a
// pane moved to another site, leaves nothing of its passage behind.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "cards/CHalyxWatchView.h"
#include "frame/CConsoleWndBase.h"
#include "frame/CMainFrame.h"
#include "frame/FrameClientArea.h"

namespace {

class PaintLeftovers : public WholeProgram {
protected:
    void SendToPane(CConsoleWndBase& pane, QEvent::Type type, QPoint clientPoint,
                    Qt::MouseButtons buttons) {
        const QPointF local = pane.mapFrom(&Frame().Client(), clientPoint);
        QMouseEvent event(type, local, pane.mapToGlobal(local), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&pane, &event);
    }
    // The frame as the screen shows it and as its windows draw it now, once every repaint asked
    // for has reached the screen; empty when they agree. On a busy machine a repaint asked for
    // reached the screen only after more than a few rounds of events: the comparison is waited
    // on, and only pixels no repaint will ever mend outlast the wait.
    std::string StalePixels() {
        std::string stale;
        ProcessUntil([&] {
            stale = CompareShownWithDrawn();
            return stale.empty();
        });
        return stale;
    }
    std::string CompareShownWithDrawn() {
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(Frame().winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage drawn = Frame().grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (shown.size() != drawn.size()) {
            return "the screen shows the frame at another size";
        }
        int stale = 0;
        QRect where;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (shown.pixel(x, y) != drawn.pixel(x, y)) {
                    ++stale;
                    where |= QRect(x, y, 1, 1);
                }
            }
        }
        if (stale == 0) {
            return std::string();
        }
        return std::to_string(stale) + " stale pixels within (" + std::to_string(where.x()) + "," +
               std::to_string(where.y()) + " " + std::to_string(where.width()) + "x" +
               std::to_string(where.height()) + ")";
    }
};

TEST_F(PaintLeftovers, APaneDraggedAcrossTheCardsAndBackLeavesNothingBehind) {
    StartExchange();
    StartConsole({"201", "202", "203", "204", "205", "206"});
    SignIn();
    Frame().resize(1200, 700);
    ASSERT_TRUE(ProcessUntil([&] { return Frame().isVisible(); }));
    ASSERT_EQ(StalePixels(), "");
    CConsoleWndBase& pane = *Frame().DialerPane();
    const QPoint start = pane.geometry().topLeft() + QPoint(60, 8);
    const QRect watch = Frame().Watch().geometry();
    SendToPane(pane, QEvent::MouseButtonPress, start, Qt::LeftButton);
    std::vector<QPoint> path;
    for (int step = 1; step <= 12; ++step) {
        path.push_back(start + (watch.center() + QPoint(watch.width() / 4, 0) - start) * step / 12);
    }
    const std::vector<QPoint> there = path;
    path.insert(path.end(), there.rbegin(), there.rend());
    path.push_back(start);
    for (const QPoint& at : path) {
        SendToPane(pane, QEvent::MouseMove, at, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    SendToPane(pane, QEvent::MouseButtonRelease, start, Qt::NoButton);
    for (int tick = 0; tick < 100 && pane.IsSliding(); ++tick) {
        pane.OnTimer(CConsoleWndBase::kTimerSlide);
    }
    EXPECT_EQ(StalePixels(), "");
}

}  // namespace
