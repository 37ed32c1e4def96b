// What the running console shows of its link to the exchange outside its panes: the tray icon.
#include <QTest>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "controls/CHalyxButton.h"
#include "desktop/CHalyxTrayIcon.h"
#include "dialer/CHalyxDialer.h"
#include "frame/CMainFrame.h"

namespace {

class TrayLink : public WholeProgram {
protected:
    int TrayPicture() const { return Frame().TrayIcon()->IconResourceId(); }
    CHalyxButton* ConnectionButton() const {
        return Dialer().findChild<CHalyxButton*>(
            QString("dialerButton%1").arg(DialerId::kConnection));
    }
    int32_t Link() const { return Frame().CallManager()->Connection().State(); }
};

TEST_F(TrayLink, TheTrayIconShowsTheDisconnectedLookUntilSignedInAndAgainOnceSignedOut) {
    StartExchange();
    StartConsole();
    // Started, not yet signed in.
    EXPECT_EQ(TrayPicture(), CMainFrame::kTrayDisconnectedPicture);
    SignIn();
    EXPECT_EQ(TrayPicture(), CMainFrame::kTrayIconPicture);

    // The operator signs out with the connection button, which is live while connected.
    CHalyxButton* connection = ConnectionButton();
    ASSERT_NE(connection, nullptr);
    EXPECT_FALSE(connection->IsDisabled());
    QTest::mouseClick(connection, Qt::LeftButton, {}, connection->rect().center());
    ASSERT_TRUE(ProcessUntil([this] { return Link() == ConnectionState::Disconnected; }));
    EXPECT_EQ(TrayPicture(), CMainFrame::kTrayDisconnectedPicture);
    EXPECT_FALSE(connection->IsDisabled());

    // Connecting again: the disconnected look stays until the sign-in completes.
    const int since = exchange.NextIndex();
    QTest::mouseClick(connection, Qt::LeftButton, {}, connection->rect().center());
    EXPECT_NE(Link(), ConnectionState::Disconnected);
    EXPECT_EQ(TrayPicture(), CMainFrame::kTrayDisconnectedPicture);
    FinishSignIn(since);
    EXPECT_EQ(Link(), ConnectionState::Connected);
    EXPECT_EQ(TrayPicture(), CMainFrame::kTrayIconPicture);
}

TEST_F(TrayLink, ALostLinkShowsTheDisconnectedLookWhileTheConsoleReconnects) {
    StartExchange();
    StartConsole();
    SignIn();
    ASSERT_EQ(TrayPicture(), CMainFrame::kTrayIconPicture);
    ASSERT_TRUE(CloseConsoleLink());
    ASSERT_TRUE(ProcessUntil([this] { return Link() != ConnectionState::Connected; }));
    EXPECT_EQ(TrayPicture(), CMainFrame::kTrayDisconnectedPicture);
}

}  // namespace
