// The incoming-message alert as a window on the offscreen platform, placed in a work area the
// test gives it.
#include <gtest/gtest.h>

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alerts/CIncomingAlertWnd.h"
#include "alerts/IncomingAlertQueue.h"
#include "controls/ShownText.h"
#include "platform/MessageTarget.h"
#include "platform/StringTable.h"
#include "platform/qt/QtMessageLoop.h"
#include "router/MainFrameMessages.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ShownAlerts.h"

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

// However long the sender's name or address, and whatever line breaks it holds, each takes one
// line, cut with an ellipsis where it is too long: a line break in the name never puts a line in
// the name's bold style where the number goes, and the alert stays the size of a short message's.
TEST_F(IncomingAlertTest, ASendersNameOrAddressTakesOneLine) {
    const std::string words = [] {
        std::string many;
        while (many.size() < 64 * 1024) {
            many += "Ann Baker ";
        }
        return many;
    }();
    struct Row {
        const char* name;
        std::string contact;
        int line;
        const char* shown;  // null: cut with an ellipsis
    };
    const Row rows[] = {
        {"name", "\"" + words + "\" <201@pbx>", CIncomingAlertWnd::kLineName, nullptr},
        {"name without a blank", "\"" + std::string(64 * 1024, 'x') + "\" <201@pbx>",
         CIncomingAlertWnd::kLineName, nullptr},
        {"address", std::string(64 * 1024, '5') + "@pbx", CIncomingAlertWnd::kLineAddress, nullptr},
        {"a line break in the name", "\"Ann Baker\r\n201\" <6669999@pbx>",
         CIncomingAlertWnd::kLineName, "Ann Baker 201"},
        {"line feeds in the name", "\"Ann\n\n\n201\" <6669999@pbx>", CIncomingAlertWnd::kLineName,
         "Ann   201"},
    };
    const int shortHeight = Show(Message("\"Ann Baker\" <201@pbx>", "short"))->height();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AreaAlert* alert = Show(Message(row.contact, "short"));
        const std::vector<PopupTextRun>& runs = alert->Lines()[row.line].runs;
        ASSERT_EQ(runs.size(), 1u);
        if (row.shown != nullptr) {
            EXPECT_EQ(runs[0].text, row.shown);
        } else {
            EXPECT_TRUE(QString::fromStdString(runs[0].text).endsWith(QChar(0x2026)));
        }
        EXPECT_EQ(alert->height(), shortHeight);
        EXPECT_EQ(alert->Lines()[CIncomingAlertWnd::kLineBody].runs.at(0).text, "short");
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

// The queue of a flood: alerts at the pace a person reads them, every message shown or counted.
class IncomingAlertQueueTest : public IncomingAlertTest {
protected:
    MessageRecord Numbered(int n) {
        MessageRecord record = Message("\"Ann\" <201@pbx>", "message " + std::to_string(n));
        record.id = static_cast<uint64_t>(n);
        return record;
    }
    void Arrive(int from, int to) { queue.Add(Numbered(to), to - from + 1); }
    void EndPause() { queue.OnTimer(IncomingAlertQueue::kTimerPace); }
    bool Pausing() { return queue.Timers().IsRunning(IncomingAlertQueue::kTimerPace); }

    IncomingAlertQueue queue{&owner, openAlerts, [] { return new AreaAlert(); }};
};

TEST_F(IncomingAlertQueueTest, AFloodKeepsOneAlertWithTheNewestAndTheCount) {
    queue.SetMainWindow(frame.Handle());
    // The first of a burst opens an alert at once, the others of it counted.
    Arrive(1, 10);
    ASSERT_EQ(ShownAlerts().size(), 1u);
    CIncomingAlertWnd* alert = ShownAlerts().front();
    EXPECT_EQ(alert->Record().body, "message 10");
    EXPECT_EQ(alert->More(), 9);
    EXPECT_EQ(alert->Title(), "New message (+9 more)");
    EXPECT_TRUE(Pausing());
    EXPECT_EQ(queue.Timers().Interval(IncomingAlertQueue::kTimerPace), 500);

    // What comes during the pause waits; at its end the open alert is brought up to date.
    Arrive(11, 11);
    Arrive(12, 400);
    EXPECT_EQ(ShownAlerts(), std::vector<CIncomingAlertWnd*>{alert});
    EXPECT_EQ(alert->Record().body, "message 10");
    EXPECT_EQ(alert->Title(), "New message (+9 more)");
    EXPECT_EQ(alert->Timers().Interval(CIncomingAlertWnd::kTimerClose), 5000);
    EndPause();
    EXPECT_EQ(ShownAlerts(), std::vector<CIncomingAlertWnd*>{alert});
    EXPECT_EQ(openAlerts->Alerts(), std::vector<CIncomingAlertWnd*>{alert});
    EXPECT_EQ(alert->Record().body, "message 400");
    EXPECT_EQ(alert->More(), 399);
    EXPECT_EQ(alert->Title(), "New message (+399 more)");
    // Brought up to date, not revealed again.
    EXPECT_TRUE(alert->IsAnimated());
    EXPECT_EQ(alert->AnimationFrame(), -1);
    EXPECT_TRUE(Pausing());

    // A click sends the newest message's id, and the alert is on its way out: what waits then
    // opens a new alert above it, counting only what it stands for.
    alert->OnLButtonDown(alert->MessageArea().center());
    EXPECT_EQ(shown, (std::vector<uint64_t>{400}));
    Arrive(401, 403);
    EndPause();
    ASSERT_EQ(ShownAlerts().size(), 2u);
    EXPECT_EQ(ShownAlerts().front(), alert) << "closing, still in its place";
    CIncomingAlertWnd* next = ShownAlerts().back();
    EXPECT_EQ(next->Record().body, "message 403");
    EXPECT_EQ(next->More(), 2);
    EXPECT_EQ(ShownAlertTitles(),
              (std::vector<std::string>{"New message (+399 more)", "New message (+2 more)"}));

    // A pause with nothing in it ends the pacing: the next message opens its own alert at once,
    // stacked above the others, with the plain title.
    EndPause();
    EXPECT_FALSE(Pausing());
    Arrive(404, 404);
    ASSERT_EQ(ShownAlerts().size(), 3u);
    CIncomingAlertWnd* newest = ShownAlerts().back();
    EXPECT_EQ(newest->Record().body, "message 404");
    EXPECT_EQ(newest->More(), 0);
    EXPECT_EQ(ShownAlertTitles(),
              (std::vector<std::string>{"New message (+399 more)", "New message (+2 more)",
                                        "New message "}));
    EXPECT_EQ(newest->geometry().bottom() + 1, next->geometry().top());
}

// An alert on its way out (timed out, its close box pressed, or closed with the others by Escape)
// is never brought back for what waited: the messages get an alert of their own that stays.
TEST_F(IncomingAlertQueueTest, AnAlertOnItsWayOutIsNotBroughtBack) {
    const struct {
        const char* way;
        std::function<void(CIncomingAlertWnd&)> leave;
    } ways[] = {
        {"timed out",
         [](CIncomingAlertWnd& alert) { alert.OnTimer(CIncomingAlertWnd::kTimerClose); }},
        {"close box",
         [](CIncomingAlertWnd& alert) { alert.OnLButtonDown(alert.CloseBoxRect().center()); }},
        {"Escape",
         [this](CIncomingAlertWnd&) { EXPECT_TRUE(CPopupInfoWnd::DismissOwnedBy(owner)); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        EndPause();
        ASSERT_FALSE(Pausing());
        Arrive(1, 1);
        ASSERT_EQ(ShownAlerts().size(), 1u);
        QPointer<CIncomingAlertWnd> first = ShownAlerts().front();
        Arrive(2, 5);
        way.leave(*first);
        // The pause may end before the window that left is gone.
        EndPause();
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return first.isNull(); }));
        ASSERT_EQ(ShownAlerts().size(), 1u);
        EXPECT_EQ(ShownAlerts().front()->Record().body, "message 5");
        EXPECT_EQ(ShownAlerts().front()->More(), 3);
        EXPECT_EQ(ShownAlertTitles(), std::vector<std::string>{"New message (+3 more)"});
        EXPECT_EQ(openAlerts->Alerts(), ShownAlerts());
        const std::vector<CIncomingAlertWnd*> open = openAlerts->Alerts();
        for (CIncomingAlertWnd* alert : open) {
            delete alert;
        }
    }
}

// The count's title comes from the string tables of the three languages.
TEST_F(IncomingAlertQueueTest, TheCountedTitleInEachLanguage) {
    const struct {
        uint16_t language;
        const char* title;
    } rows[] = {
        {strings::kEnglish, "New message (+4 more)"},
        {strings::kFrench, "Nouveau message (+4)"},
        {strings::kSpanish, "Mensaje nuevo (+4 m\xC3\xA1s)"},
    };
    const uint16_t before = strings::UiLanguage();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        strings::SetUiLanguage(row.language);
        auto* alert = new AreaAlert();
        ASSERT_EQ(alert->ShowMessage(&owner, frame.Handle(), Numbered(5), openAlerts, 4), 1);
        EXPECT_EQ(alert->Title(), row.title);
    }
    strings::SetUiLanguage(before);
}

}  // namespace
