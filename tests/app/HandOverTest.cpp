// A number handed to the running console through its hand-over socket, as a second start of
// halyx hands it: it waits until the phone pane takes calls, then lies in the pane ready for
// Enter; the window comes forward, a closed phone pane opens; anything but a dialable number is
// turned away.
#include <QApplication>
#include <QLocalSocket>
#include <QTest>
#include <algorithm>
#include <set>
#include <string>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "controls/CHalyxCustomEdit.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CHalyxDialer.h"
#include "frame/CMainFrame.h"
#include "paneids/PaneKind.h"
#include "platform/StringTable.h"
#include "resources/Resources.h"
#include "router/MainFrameRouter.h"
#include "support/qt/SpokenNotices.h"

namespace {

using nlohmann::json;

class HandOver : public WholeProgram {
protected:
    void SetUp() override {
        StartExchange();
        StartConsole();
        SignIn();
        ASSERT_FALSE(app->HandOverPath().empty());
    }

    // Writes bytes to the console's socket as another process would, serving the console's
    // thread meanwhile, and answers what the console wrote back before the connection ended.
    std::string Talk(const QByteArray& bytes) {
        QLocalSocket socket;
        QByteArray answer;
        QObject::connect(&socket, &QLocalSocket::readyRead, [&] { answer += socket.readAll(); });
        socket.connectToServer(QString::fromStdString(app->HandOverPath()));
        EXPECT_TRUE(ProcessUntil([&] {
            return socket.state() == QLocalSocket::ConnectedState ||
                   socket.state() == QLocalSocket::UnconnectedState;
        }));
        socket.write(bytes);
        EXPECT_TRUE(ProcessUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }))
            << "the console kept the connection";
        answer += socket.readAll();
        return answer.toStdString();
    }

    // The exchange reports the operator's own telephone online: the phone pane takes calls.
    void OwnPhoneOnline() {
        auto presence = WaitSubscription(9, std::to_string(kOperator));
        ASSERT_TRUE(presence.has_value());
        SendOptions options;
        options.link = presence->link;
        ASSERT_TRUE(exchange.Notify(kCallService + "prslistarrived",
                                    json::array({{{"Status", "Online"}, {"DND", 0}}, presence->id}),
                                    options));
        ASSERT_TRUE(ProcessUntil([&] { return Frame().Router().IsDialerReady(); }));
    }

    std::string Shown() const { return Box().Text().toStdString(); }
};

TEST_F(HandOver, TheNumberWaitsForThePhonePaneAndLiesThereReadyForEnter) {
    CMainFrame& frame = Frame();
    frame.ShowPane(kPanePhone, false);
    frame.showMinimized();
    ASSERT_TRUE(ProcessUntil([&] { return frame.isMinimized(); }));

    // The own telephone is not online yet: the number waits, and the window is back.
    EXPECT_EQ("OK\n", Talk("DIAL tel:201\n"));
    EXPECT_FALSE(frame.isMinimized());
    EXPECT_EQ("201", frame.WaitingNumber());
    EXPECT_TRUE(frame.IsTimerRunning(CMainFrame::kTimerHandedNumber));
    frame.OnTimer(CMainFrame::kTimerHandedNumber);
    EXPECT_EQ("201", frame.WaitingNumber());

    // A newer number replaces the one that waits.
    EXPECT_EQ("OK\n", Talk("DIAL 202\n"));
    EXPECT_EQ("202", frame.WaitingNumber());

    OwnPhoneOnline();
    frame.OnTimer(CMainFrame::kTimerHandedNumber);
    EXPECT_EQ("", frame.WaitingNumber());
    EXPECT_FALSE(frame.IsTimerRunning(CMainFrame::kTimerHandedNumber));
    // The closed phone pane opened with the number in it, as if the operator had typed it.
    EXPECT_TRUE(frame.IsPaneOn(kPanePhone));
    ASSERT_TRUE(Dialer().isVisible());
    EXPECT_EQ("202", Shown());
    ASSERT_TRUE(Box().Inner()->hasFocus());

    const int since = exchange.NextIndex();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(WaitDocument({{"method", "createcall"}}, since).has_value())
        << "Enter placed no call";
}

TEST_F(HandOver, ASecondStartWithoutANumberBringsTheWindowForward) {
    CMainFrame& frame = Frame();
    frame.showMinimized();
    ASSERT_TRUE(ProcessUntil([&] { return frame.isMinimized(); }));
    EXPECT_EQ("OK\n", Talk("SHOW\n"));
    EXPECT_FALSE(frame.isMinimized());
    EXPECT_EQ("", frame.WaitingNumber());
    EXPECT_FALSE(frame.IsTimerRunning(CMainFrame::kTimerHandedNumber));
}

TEST_F(HandOver, OnlyADialableNumberIsTakenFromTheSocket) {
    OwnPhoneOnline();
    struct Row {
        const char* what;
        QByteArray bytes;
        std::string answer;  // empty: cut off without one
    };
    const Row rows[] = {
        {"a name, not a number", "DIAL sip:alice@example.com\n", "NO\n"},
        {"a command after the number", "DIAL 201; rm -rf ~\n", "NO\n"},
        {"another verb", "CALL 201\n", "NO\n"},
        {"a number after the window's verb", "SHOW 201\n", "NO\n"},
        {"no number", "DIAL \n", "NO\n"},
        {"a NUL inside",
         QByteArray("DIAL 2\0"
                    "01\n",
                    10),
         "NO\n"},
        {"too many digits", "DIAL " + QByteArray(40, '5') + "\n", "NO\n"},
        {"a line without end", QByteArray(4096, 'A'), ""},
        {"a long line", "DIAL " + QByteArray(200, '1') + "\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.answer, Talk(row.bytes));
        EXPECT_EQ("", Frame().WaitingNumber());
        EXPECT_EQ("", Shown());
    }
    // The door stays open for the next second start.
    EXPECT_EQ("OK\n", Talk("DIAL callto:205\n"));
    EXPECT_EQ("205", Shown());
}

// Four panes fill the layout's four sites: a number handed while the phone pane is not one of
// them opens no fifth pane over another; it goes nowhere, and the operator hears why, in his
// language, as the console's menu says it.
class HandOverInLanguage : public HandOver, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        localeName = GetParam().locale;
        HandOver::SetUp();
    }
    void TearDown() override {
        HandOver::TearDown();
        strings::SetUiLanguage(strings::kEnglish);
    }
};

TEST_P(HandOverInLanguage, FourOtherOpenPanesKeepThePhonePaneClosedAndSayWhy) {
    OwnPhoneOnline();
    CMainFrame& frame = Frame();
    const std::set<int> four = {kPaneLdap, kPaneHistory, kPaneVoicemail, kPaneSendIm};
    for (int kind = 0; kind < kPaneKindCount; ++kind) {
        if (frame.IsPaneOn(kind) && four.count(kind) == 0) {
            frame.ShowPane(kind, false);
        }
    }
    for (int kind : four) {
        if (!frame.IsPaneOn(kind)) {
            frame.ShowPane(kind, true);
        }
    }
    ASSERT_EQ(frame.CountPanesOn(), 4);
    SpokenNotices notices;
    EXPECT_EQ("OK\n", Talk("DIAL 201\n"));
    const QString why = QString::fromStdString(strings::Load(
        StringId::kPanesFull, {Resources::String(StringId::kPhoneControlHover).toStdString()}));
    EXPECT_TRUE(ProcessUntil([&] {
        return std::find(notices.said.begin(), notices.said.end(), why) != notices.said.end();
    })) << why.toStdString();
    EXPECT_EQ(frame.CountPanesOn(), 4);
    EXPECT_FALSE(frame.IsPaneOn(kPanePhone));
    EXPECT_FALSE(Dialer().isVisible());
    EXPECT_EQ("", frame.WaitingNumber());
    EXPECT_FALSE(frame.IsTimerRunning(CMainFrame::kTimerHandedNumber));
}

INSTANTIATE_TEST_SUITE_P(Languages, HandOverInLanguage,
                         ::testing::Values(Language{"English", "", strings::kEnglish},
                                           Language{"French", "fr_FR.UTF-8", strings::kFrench}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
