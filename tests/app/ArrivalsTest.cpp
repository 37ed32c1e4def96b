// What the exchange sends is taken as what it is, as the test exchange sends it to the whole
// program: a call record stamped ahead of time never takes the top row of the history, and Return
// there calls the call that came last; a record or a message sent again is one row, one alert and
// one notice, and the exchange still hears that the message was taken, also after a restart; a
// sender whose name holds stray quotes is kept with the name as sent, and one that is no address
// is answered as not taken, with a line in the log.
#include <sqlite3.h>

#include <QTest>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "alerts/CIncomingAlertWnd.h"
#include "dialer/CHalyxDialer.h"
#include "frame/CMainFrame.h"
#include "history/CHistoryManager.h"
#include "lists/CCallHistoryList.h"
#include "panes/CHalyxHistory.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/CallRecordNotice.h"
#include "support/qt/RecordingNotifier.h"
#include "support/qt/ShownAlerts.h"

namespace {

using nlohmann::json;

constexpr int64_t kNow = 1797186400;
constexpr int64_t kDay = 86400;

class Arrivals : public WholeProgram {
protected:
    void SetUp() override {
        StartExchange(LegsAsTheExchangeRunsThem());
        StartConsole();
        ASSERT_NO_FATAL_FAILURE(Ready());
    }
    // Signed in, the call records' subscription of this run (from the exchange's record at since
    // on) known.
    void Ready(int since = 0) {
        SignIn();
        ASSERT_TRUE(ProcessUntil([&] {
            records.reset();
            for (RecordedDocument& doc : exchange.Documents({{"method", "subscribe"}}, since)) {
                if (doc.params.size() > 1 && doc.params[1] == 2) {
                    records = std::move(doc);
                }
            }
            return records.has_value();
        })) << "the call records were never subscribed to";
        onItsLink.link = records->link;
        desktop = dynamic_cast<RecordingNotifier*>(Frame().Notifier());
        ASSERT_NE(desktop, nullptr);
    }
    // A call record of the operator's as the exchange sends it: kind 2 missed, 1 answered.
    json Record(const std::string& guid, const std::string& from, int64_t start, int kind) const {
        json notice = CallRecordNotice(records->id, 1);
        notice["params"][1] = kind;
        notice["params"][2]["From"] = from;
        notice["params"][2]["Start Time"] = std::to_string(start);
        notice["params"][2]["CallGUID"] = guid;
        return notice;
    }
    static json Message(const std::string& contact, const std::string& body,
                        const std::string& id) {
        return {{"method", kCallService + "imarrived"}, {"params", ArrivedIm(contact, body, id)}};
    }
    bool Send(const json& documents) { return exchange.Send(documents, onItsLink); }
    const CHistoryManager& Store() const { return *app->GetProfile()->GetHistoryManager(); }
    int64_t Stored(const std::string& sql) const {
        SQLiteDatabase reader(Store().HistoryFile(), SQLITE_OPEN_READONLY);
        SQLiteStatement query(reader);
        query.Sql(sql);
        return query.FetchRow() ? query.GetColumnInt64(0) : -1;
    }
    // The exchange's answers to the message: whether each said taken.
    std::vector<bool> Answers(const std::string& id, int since) {
        std::vector<bool> taken;
        for (const RecordedDocument& answer :
             exchange.Documents({{"method", "responseim"}, {"id", id}}, since)) {
            taken.push_back(answer.params.size() > 1 && answer.params[1] == true);
        }
        return taken;
    }
    size_t Notices(DesktopNotifier::Kind kind) const {
        size_t count = 0;
        for (const RecordingNotifier::Notice& notice : desktop->notices) {
            count += notice.kind == kind ? 1 : 0;
        }
        return count;
    }
    const CallHistoryRecord* Listed(int64_t id) const {
        for (const auto& entry : Store().GetCalls()) {
            if (entry->record.id == id) {
                return &entry->record;
            }
        }
        return nullptr;
    }
    // The callers of the history's rows, top down, as the list holds them.
    std::vector<std::string> ListedCallers() const {
        std::vector<std::string> callers;
        for (const CHalyxHistoryList::ListRow& row : History().List()->Rows()) {
            const CallHistoryRecord* record = Listed(row.id);
            callers.push_back(record != nullptr ? record->caller.name : "?");
        }
        return callers;
    }

    std::optional<RecordedDocument> records;
    SendOptions onItsLink;
    RecordingNotifier* desktop = nullptr;
};

// Missed calls stamped a day and thirty years ahead come first; the missed call that comes after
// them takes the top row (each still shows the exchange's time), and Return there calls it back.
TEST_F(Arrivals, ACallStampedAheadNeverTakesTheTopRowAndReturnCallsWhatCameLast) {
    OwnPresence("Online");
    ASSERT_TRUE(ProcessUntil([&] { return Dialer().LineStatus() == RoutedDialer::kLineReady; }));
    ASSERT_TRUE(
        Send(json::array({Record("ahead-1", "\"A Day Ahead\" 5550101@127.0.0.1", kNow + kDay, 2),
                          Record("ahead-30", "\"Thirty Years Ahead\" 5550130@127.0.0.1",
                                 kNow + 30 * 365 * kDay, 2)})));
    ASSERT_TRUE(ProcessUntil([&] { return History().List()->Rows().size() == 2; }));
    ASSERT_TRUE(Send(json::array({Record("jon", "\"Jon King\" 210@127.0.0.1", kNow, 2)})));
    CCallHistoryList& calls = *History().List();
    ASSERT_TRUE(ProcessUntil([&] { return calls.Rows().size() == 3; }));
    EXPECT_EQ(ListedCallers(),
              (std::vector<std::string>{"Jon King", "Thirty Years Ahead", "A Day Ahead"}));
    const CallHistoryRecord* top = Listed(calls.Rows().front().id);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->startTime, kNow) << "the exchange's time is what the row shows";

    calls.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&calls, Qt::Key_Home);
    QTest::keyClick(&calls, Qt::Key_Return);
    EXPECT_TRUE(Placement("tel:210").has_value()) << "Return did not call the newest missed call";
}

// The same record twice in one go and once more later is one row and one notice; the same
// message likewise is one row and one alert that counts no other, and every time it came the
// exchange hears that it was taken.
TEST_F(Arrivals, ARecordOrAMessageSentAgainIsOneRowAndOneNewsButAlwaysTaken) {
    const int since = exchange.NextIndex();
    const json missed = Record("guid-77", "\"Jon King\" 210@127.0.0.1", kNow, 2);
    const json message = Message("\"Ann Baker\"<pbx:201>", "see you at 3", "7301");
    ASSERT_TRUE(Send(json::array({missed, missed, message, message})));
    ASSERT_TRUE(ProcessUntil([&] { return Answers("7301", since).size() == 2; }));
    ASSERT_TRUE(ProcessUntil([&] { return !ShownAlerts().empty(); }));
    EXPECT_EQ(ShownAlerts().back()->More(), 0) << ShownAlerts().back()->Title();
    ASSERT_TRUE(Send(json::array({missed, message})));
    // What comes after the repeats shows that they were handled.
    ASSERT_TRUE(Send(json::array({Record("guid-78", "\"Bob Carter\" 202@127.0.0.1", kNow, 1),
                                  Message("\"Ann Baker\"<pbx:201>", "and bring it", "7302")})));
    ASSERT_TRUE(ProcessUntil([&] {
        return History().List()->Rows().size() == 2 && Answers("7302", since).size() == 1;
    }));
    EXPECT_EQ(Answers("7301", since), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(ListedCallers(), (std::vector<std::string>{"Bob Carter", "Jon King"}));
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM calls;"), 2);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM messages;"), 2);
    EXPECT_EQ(Notices(DesktopNotifier::Kind::MissedCall), 1u);
    EXPECT_EQ(Notices(DesktopNotifier::Kind::Message), 2u);
    EXPECT_EQ(desktop->notices.front().title.toStdString(), "Missed call from Jon King 210");
    for (const CIncomingAlertWnd* alert : ShownAlerts()) {
        EXPECT_EQ(alert->More(), 0) << alert->Title();
    }
}

// After a restart the console still knows what it took: the record and the message sent again
// are neither stored nor told again, and the message is answered as taken.
TEST_F(Arrivals, WhatCameBeforeARestartIsNotTakenAgainAfterIt) {
    const json missed = Record("guid-90", "\"Jon King\" 210@127.0.0.1", kNow, 2);
    const json message = Message("\"Ann Baker\"<pbx:201>", "see you at 3", "7401");
    ASSERT_TRUE(Send(json::array({missed, message})));
    ASSERT_TRUE(ProcessUntil([&] {
        return Stored("SELECT COUNT(*) FROM calls;") == 1 &&
               Stored("SELECT COUNT(*) FROM messages;") == 1;
    }));
    ExitConsole();
    const int restarted = exchange.NextIndex();
    RestartConsole();
    ASSERT_NO_FATAL_FAILURE(Ready(restarted));

    const int since = exchange.NextIndex();
    ASSERT_TRUE(Send(json::array(
        {missed, message, Record("guid-91", "\"Bob Carter\" 202@127.0.0.1", kNow, 1)})));
    ASSERT_TRUE(ProcessUntil([&] {
        return History().List()->Rows().size() == 2 && Answers("7401", since).size() == 1;
    }));
    EXPECT_EQ(Answers("7401", since), std::vector<bool>{true});
    EXPECT_EQ(ListedCallers(), (std::vector<std::string>{"Bob Carter", "Jon King"}));
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM calls;"), 2);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM messages;"), 1);
    EXPECT_TRUE(desktop->notices.empty());
    EXPECT_TRUE(ShownAlerts().empty());
}

// A sender named with quotes the exchange did not escape is kept with the name as sent, shown
// and answered as taken; a sender that is no address at all is answered as not taken (reason 4)
// and the log says why. Neither goes without a word.
TEST_F(Arrivals, ASenderWithStrayQuotesIsKeptAsSentAndOneThatIsNoAddressIsRefused) {
    const int since = exchange.NextIndex();
    ASSERT_TRUE(
        Send(json::array({Message(R"("Ann "Baker""<sip:6669999@10.0.0.9>)", "hello", "7501"),
                          Message(R"("Ann "Baker"" <sip:>)", "hello again", "7502")})));
    ASSERT_TRUE(ProcessUntil([&] {
        return Answers("7501", since).size() == 1 && Answers("7502", since).size() == 1;
    })) << "a message went unanswered";
    EXPECT_EQ(Answers("7501", since), std::vector<bool>{true});
    EXPECT_EQ(Answers("7502", since), std::vector<bool>{false});
    const std::vector<RecordedDocument> refused =
        exchange.Documents({{"method", "responseim"}, {"id", "7502"}}, since);
    ASSERT_EQ(refused.front().params.size(), 3u);
    EXPECT_EQ(refused.front().params[2], 4);
    EXPECT_NE(Log().find("[IM] Message 7502 not taken: its sender cannot be read"),
              std::string::npos);

    ASSERT_TRUE(ProcessUntil([&] { return ShownAlerts().size() == 1; }));
    const MessageRecord& shown = ShownAlerts().front()->Record();
    EXPECT_EQ(shown.sender.name, R"(Ann "Baker")");
    EXPECT_EQ(shown.sender.userPart, "6669999");
    EXPECT_EQ(shown.body, "hello");
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM messages;"), 1);
}

}  // namespace
