// The window the operator maximised with the caption's button comes back maximised after a
// restart: its button shows the restore picture and its first click gives the window the
// rectangle it had before it was maximised.
#include "ProgramFixture.h"
#include "frame/CMainFrame.h"
#include "platform/qt/Screens.h"

namespace {

class WindowPlacement : public WholeProgram {};

TEST_F(WindowPlacement, AWindowMaximizedAtExitComesBackMaximizedAndItsButtonRestoresIt) {
    StartExchange();
    StartConsole();
    SignIn();
    const QRect normal = Frame().geometry();
    Frame().ToggleMaximize();
    ASSERT_TRUE(Frame().IsMaximized());
    const QRect maximized = Frame().geometry();
    ASSERT_NE(maximized, normal) << "the window filled the screen already";

    ExitConsole();
    RestartConsole();
    ASSERT_TRUE(ProcessUntil([&] { return Frame().isVisible(); }));
    EXPECT_TRUE(Frame().IsMaximized()) << "the maximize button shows the maximize picture";
    EXPECT_EQ(Frame().geometry(), maximized);

    Frame().ToggleMaximize();
    EXPECT_FALSE(Frame().IsMaximized());
    EXPECT_EQ(Frame().geometry(), normal) << "the first click changed nothing";
}

// The window saved on a larger screen starts inside the work area of a small one (the offscreen
// screen is 800 x 600): its caption's buttons and its bottom edge can be reached.
TEST_F(WindowPlacement, AWindowNeverStartsLargerThanTheWorkArea) {
    StartExchange();
    StartConsole();
    SignIn();
    const QRect area = Screens::WorkAreaAt(Frame().geometry().center());
    ASSERT_FALSE(area.isEmpty());
    EXPECT_TRUE(area.contains(Frame().geometry()))
        << "the window " << Frame().geometry().width() << "x" << Frame().geometry().height()
        << " at " << Frame().x() << "," << Frame().y() << " overflows the work area "
        << area.width() << "x" << area.height();
}

}  // namespace
