// The incoming-message alert as a window on the offscreen platform, placed in a work area the
// test gives it.
#include <gtest/gtest.h>

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageTarget.h"
#include "platform/qt/QtMessageLoop.h"
#include "shell/MainFrameMessages.h"
#include "shell/ShownText.h"
#include "support/qt/QtTestApp.h"
#include "views/CIncomingAlertWnd.h"

namespace {

const QRect kWork(0, 0, 1000, 700);

class AreaAlert : public CIncomingAlertWnd {
public:
    QRect WorkAreaAt(const QPoint&) const override { return kWork; }
};

MessageRecord Message(const std::string& contact, const std::string& body) {
    MessageRecord record;
    record.id = 77;
    record.sender.storedText = contact;
    record.sender.Parse();
    record.body = body;
    return record;
}

class IncomingAlertTest : public ::testing::Test {
protected:
    void TearDown() override {
        const std::vector<CIncomingAlertWnd*> open = openAlerts->Alerts();
        for (CIncomingAlertWnd* alert : open) {
            delete alert;
        }
    }
    // A new alert shown for the record; it owns itself from here on.
    AreaAlert* Show(const MessageRecord& record) {
        auto* alert = new AreaAlert();
        EXPECT_EQ(alert->ShowMessage(&owner, frame.Handle(), record, openAlerts), 1);
        return alert;
    }

    QtMessageLoop loop;
    QWidget owner;
    std::shared_ptr<OpenAlertList> openAlerts = std::make_shared<OpenAlertList>();
    std::vector<uint64_t> shown;
    MessageTarget frame{loop, [this](::Message& message) -> int64_t {
                            if (message.code == WM_SHOW_MESSENGER) {
                                shown.push_back(message.wParam);
                            }
                            return 0;
                        }};
};

TEST_F(IncomingAlertTest, AlertsStackUpwardsAndAFreedSlotIsTakenAgain) {
    std::vector<AreaAlert*> alerts;
    for (int i = 0; i < 3; ++i) {
        alerts.push_back(Show(Message("\"Ann\" <201@pbx>", "hello")));
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QRect r = alerts[static_cast<size_t>(i)]->geometry();
        EXPECT_EQ(r.width(), 202);
        EXPECT_EQ(r.right() + 1, kWork.right() + 1);
        EXPECT_EQ(r.bottom() + 1, kWork.bottom() + 1 - i * r.height());
        EXPECT_EQ(alerts[static_cast<size_t>(i)]->Title(), "New message ");
        EXPECT_TRUE(
            alerts[static_cast<size_t>(i)]->Timers().IsRunning(CIncomingAlertWnd::kTimerClose));
    }
    // The lowest closes after its five seconds; the next alert takes its place.
    QPointer<CIncomingAlertWnd> lowest = alerts[0];
    const QRect lowestPlace = alerts[0]->geometry();
    EXPECT_EQ(alerts[0]->Timers().Interval(CIncomingAlertWnd::kTimerClose), 5000);
    alerts[0]->OnTimer(CIncomingAlertWnd::kTimerClose);
    EXPECT_EQ(openAlerts->Alerts().size(), 2u);
    AreaAlert* next = Show(Message("202", "again"));
    EXPECT_EQ(next->geometry(), lowestPlace);
    EXPECT_EQ(alerts[1]->geometry().bottom() + 1, lowestPlace.top());
    EXPECT_TRUE(QtTestApp::ProcessUntil([&] { return lowest.isNull(); }));
}

TEST_F(IncomingAlertTest, LinesFontsAndHeight) {
    AreaAlert* named = Show(Message("\"Ann Baker\" <201@pbx>", "short"));
    ASSERT_EQ(named->Lines().size(), 3u);
    EXPECT_FALSE(named->Lines()[0].runs.empty());
    EXPECT_EQ(named->LineFont(CIncomingAlertWnd::kLineAddress).weight(), 400);
    EXPECT_EQ(named->ContentSize(), QSize(200, 80));

    // Without a name: no name line, the address semi-bold.
    AreaAlert* unnamed = Show(Message("201@pbx", "short"));
    EXPECT_TRUE(unnamed->Lines()[0].runs.empty());
    EXPECT_EQ(unnamed->Lines()[1].runs.at(0).text, "201@pbx");
    EXPECT_EQ(unnamed->LineFont(CIncomingAlertWnd::kLineAddress).weight(), 600);

    // A long text makes a taller alert, never taller than the work area.
    std::string body;
    for (int i = 0; i < 40; ++i) {
        body += "many words in a long message ";
    }
    AreaAlert* tall = Show(Message("201", body));
    EXPECT_GT(tall->ContentSize().height(), 80);
    body.clear();
    for (int i = 0; i < 400; ++i) {
        body += "many words in a long message ";
    }
    AreaAlert* huge = Show(Message("201", body));
    EXPECT_EQ(huge->height(), kWork.height());
    // The text is plain: markup shows as it was written.
    AreaAlert* markup = Show(Message("201", "<b>not bold</b>"));
    EXPECT_EQ(markup->Lines()[2].runs.at(0).text, "<b>not bold</b>");
}

TEST_F(IncomingAlertTest, ReceivedTextsKeepTheirOrderAndOnlyWhatShowsIsLaidOut) {
    AreaAlert* evil = Show(Message("\"\u202Eevil.exe\" <\u2067201@pbx>", "\u202Eevil.exe"));
    EXPECT_EQ(evil->Lines()[0].runs.at(0).text, "evil.exe");
    EXPECT_EQ(evil->Lines()[1].runs.at(0).text, "201@pbx");
    EXPECT_EQ(evil->Lines()[2].runs.at(0).text, "evil.exe");

    // A huge text without a blank: the alert is as tall as the work area and holds the lines that
    // fit it, no more, the last one cut with an ellipsis.
    AreaAlert* huge = Show(Message("201", std::string(3 * 1024 * 1024, 'x')));
    EXPECT_EQ(huge->height(), kWork.height());
    const std::vector<PopupTextRun>& runs = huge->Lines()[2].runs;
    ASSERT_FALSE(runs.empty());
    const int lineHeight = runs.size() > 1 ? runs[1].y - runs[0].y : 1;
    EXPECT_LE(runs.front().y + static_cast<int>(runs.size() - 1) * lineHeight, kWork.height());
    EXPECT_GE(runs.front().y + static_cast<int>(runs.size() + 1) * lineHeight, kWork.height());
    EXPECT_TRUE(QString::fromStdString(runs.back().text).endsWith(QChar(0x2026)));
    for (const PopupTextRun& run : runs) {
        EXPECT_LE(QString::fromStdString(run.text).size(), CharsForWidth(200));
    }
}

TEST_F(IncomingAlertTest, ClicksOnTextCloseBoxAndCaption) {
    AreaAlert* alert = Show(Message("\"Ann\" <201@pbx>", "hello"));
    // The caption outside the close box does nothing.
    alert->OnLButtonDown(QPoint(5, 5));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(alert->Timers().Interval(CIncomingAlertWnd::kTimerClose), 5000);
    // The close box closes it soon, without showing the messenger.
    alert->OnLButtonDown(alert->CloseBoxRect().center());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(alert->Timers().Interval(CIncomingAlertWnd::kTimerClose), 20);

    AreaAlert* other = Show(Message("\"Bob\" <202@pbx>", "hi"));
    other->OnLButtonDown(other->MessageArea().center());
    EXPECT_EQ(shown, (std::vector<uint64_t>{77}));
    EXPECT_EQ(other->Timers().Interval(CIncomingAlertWnd::kTimerClose), 20);
}

}  // namespace
