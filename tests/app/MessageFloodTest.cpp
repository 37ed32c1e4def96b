// Instant messages as the exchange floods the console with them, messages with bytes that are not
// text, and messages that arrive while the disk is slow to confirm a write: each is stored in
// history.db, answered only once stored, and shown; the window goes on meanwhile.
#include <sqlite3.h>

#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "ProgramFixture.h"
#include "alerts/CIncomingAlertWnd.h"
#include "base/Utf8Text.h"
#include "calls/CCallManager.h"
#include "controls/CHalyxCustomEdit.h"
#include "dialer/CAddressTextBox.h"
#include "history/CHistoryManager.h"
#include "lists/CFilteredMsgHistoryList.h"
#include "panes/CHalyxMessengerWnd.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/SlowDisk.h"
#include "support/qt/ShownAlerts.h"

namespace {

using nlohmann::json;

constexpr char kImArrived[] = "Services.CallProcessingService.imarrived";

class MessageFlood : public WholeProgram {
protected:
    void SetUp() override {
        StartExchange();
        StartConsole();
        SignIn();
        const std::optional<RecordedDocument> extList = WaitSubscription(6);
        ASSERT_TRUE(extList.has_value());
        onTheLink.link = extList->link;
        // What is committed, read through a connection of its own as any other reader would.
        reader = std::make_unique<SQLiteDatabase>(app->GetProfile()->GetHistoryDb()->Path(),
                                                  SQLITE_OPEN_READONLY);
    }

    int StoredRows() {
        SQLiteStatement count(*reader);
        count.Sql("SELECT COUNT(*) FROM messages WHERE direction = 0;");
        return count.FetchRow() ? count.GetColumnInt(0) : -1;
    }
    size_t Taken(int since) { return exchange.Documents({{"method", "responseim"}}, since).size(); }

    SendOptions onTheLink;
    std::unique_ptr<SQLiteDatabase> reader;
};

// A thousand messages in one go are all stored and answered within seconds, with one alert that
// shows the newest and counts the others.
TEST_F(MessageFlood, ABurstIsStoredAndAnsweredWholeWithOneAlert) {
    constexpr int kBurst = 1000;
    json documents = json::array();
    for (int i = 1; i <= kBurst; ++i) {
        documents.push_back(
            {{"method", kImArrived},
             {"params", ArrivedIm("\"Ann Baker\"<pbx:201>", "burst " + std::to_string(i),
                                  std::to_string(9000 + i))}});
    }
    const int since = exchange.NextIndex();
    ASSERT_TRUE(exchange.Send(documents, onTheLink));
    // The exchange is asked only once every row is there: what it was told was taken is stored.
    ASSERT_TRUE(ProcessUntil([&] { return StoredRows() == kBurst && Taken(since) == kBurst; }))
        << StoredRows() << " stored, " << Taken(since) << " answered";
    for (const RecordedDocument& taken : exchange.Documents({{"method", "responseim"}}, since)) {
        EXPECT_EQ(taken.params[1], true);
    }

    // However the burst came in pieces, one alert on the screen stands for all of it.
    ASSERT_TRUE(ProcessUntil([&] {
        const std::vector<CIncomingAlertWnd*> shown = ShownAlerts();
        return !shown.empty() && shown.back()->Record().body == "burst 1000";
    })) << "the alert never showed the newest message";
    ASSERT_EQ(ShownAlerts().size(), 1u);
    CIncomingAlertWnd* alert = ShownAlerts().front();
    EXPECT_EQ(alert->Record().body, "burst 1000");
    EXPECT_EQ(alert->More(), kBurst - 1);
    EXPECT_EQ(alert->Title(), "New message (+999 more)");
    // The history holds them in the order they came, newest first.
    const CHistoryManager& history = *app->GetProfile()->GetHistoryManager();
    ASSERT_EQ(history.GetMessages().size(), static_cast<size_t>(kBurst));
    EXPECT_EQ(history.GetMessages().front()->record.body, "burst 1000");
    EXPECT_EQ(history.GetMessages().back()->record.body, "burst 1");
}

// A NUL and bytes that are no UTF-8 in a message cost neither the message nor the validity of
// history.db: the message is stored with U+FFFD in their place, answered and alerted.
TEST_F(MessageFlood, AMessageWithANulAndBadBytesIsKeptStoredAndShown) {
    const std::string body("bad \xFF\xC0\x80 and a NUL \0 here", 24);
    const std::string name("Ann\xE9", 4);
    const std::string document =
        std::string("<?xml version=\"1.0\"?>\r\n<methodCall>\r\n<methodName>") + kImArrived +
        "</methodName>\r\n<params>\r\n<param>\r\n<value><struct>\r\n"
        "<member><name>From</name><value><string>201</string></value></member>\r\n"
        "<member><name>Contact</name><value><string>\"" +
        name +
        "\"&lt;pbx:201&gt;</string></value></member>\r\n"
        "<member><name>To</name><value><string>tel:200</string></value></member>\r\n"
        "<member><name>MsgType</name><value><string>text</string></value></member>\r\n"
        "<member><name>MsgSubType</name><value><string>plain</string></value></member>\r\n"
        "<member><name>MsgBody</name><value><string>" +
        body +
        "</string></value></member>\r\n"
        "</struct></value>\r\n</param>\r\n<param>\r\n<value><string>7001</string></value>\r\n"
        "</param>\r\n</params>\r\n</methodCall>\r\n\r\n";
    const int since = exchange.NextIndex();
    ASSERT_TRUE(exchange.Send(json::array({{{"raw_b64", TestExchange::Base64Encode(document)}}}),
                              onTheLink));
    ASSERT_TRUE(ProcessUntil([&] { return StoredRows() == 1 && Taken(since) == 1; }))
        << "the message was lost";
    EXPECT_EQ(exchange.Documents({{"method", "responseim"}}, since).front().id, "7001");

    const std::string R = "\xEF\xBF\xBD";
    const std::string shown = "bad " + R + R + R + " and a NUL " + R + " here";
    SQLiteStatement row(*reader);
    row.Sql("SELECT msg_body, msg_sender, msg_recipient, msg_type, msg_subtype FROM messages;");
    ASSERT_TRUE(row.FetchRow());
    EXPECT_EQ(row.GetColumnString(0), shown);
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(column);
        EXPECT_TRUE(IsValidUtf8(row.GetColumnString(column)));
    }
    row.FreeQuery();

    ASSERT_EQ(ShownAlerts().size(), 1u);
    CIncomingAlertWnd* alert = ShownAlerts().front();
    EXPECT_EQ(alert->Record().body, shown);
    EXPECT_EQ(alert->Record().sender.name, "Ann" + R);
}

// A message the operator sent while another program held history.db is written later, by the
// store's timer, under the id of the row it then takes, not the one it was listed with (the other
// program wrote a row meanwhile). Its delete cell in the open conversation, clicked as the
// operator clicks it, deletes that row, and leaves the other program's row alone.
TEST_F(MessageFlood, DeletingAMessageWrittenLaterDeletesItsOwnRow) {
    const int since = exchange.NextIndex();
    ASSERT_TRUE(exchange.Send(
        json::array({{{"method", kImArrived},
                      {"params", ArrivedIm("\"Ann Baker\"<pbx:201>", "first", "7201")}}}),
        onTheLink));
    ASSERT_TRUE(ProcessUntil([&] { return StoredRows() == 1 && Taken(since) == 1; }));
    auto* address = Messenger().findChild<CAddressTextBox*>("messengerAddress");
    auto* text = Messenger().findChild<CAddressTextBox*>("messengerMessage");
    ASSERT_TRUE(address != nullptr && text != nullptr);
    address->Inner()->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(address->Inner(), "201");
    CFilteredMsgHistoryList& party = *Messenger().PartyList();
    ASSERT_TRUE(ProcessUntil([&] {
        return Messenger().ListSlideQueue().empty() && party.isVisible() &&
               party.MessageRows().size() == 1;
    }));

    const CHistoryManager& history = *app->GetProfile()->GetHistoryManager();
    {
        SQLiteDatabase other(history.HistoryFile());
        other.Execute("BEGIN EXCLUSIVE;");
        text->Inner()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(text->Inner(), "mine");
        Messenger().OnSend();
        ASSERT_EQ(history.UnsavedMessages(), 1u) << "the message was written through the lock";
        other.Execute(
            "INSERT INTO messages (msg_sender, msg_recipient, msg_body, msg_type, msg_subtype, "
            "msg_time, msg_status, direction, err_code, dialed_number) VALUES ('pbx:299', "
            "'pbx:200', 'another program', 'text', 'plain', 1, 0, 0, 0, '');");
        other.Execute("COMMIT;");
    }
    ASSERT_TRUE(ProcessUntil([&] { return history.UnsavedMessages() == 0; }));
    ASSERT_TRUE(ProcessUntil([&] { return party.MessageRows().size() == 2; }));
    const CFilteredMsgHistoryList::MessageRow* mine = nullptr;
    for (const auto& row : party.MessageRows()) {
        if (row.record.body == "mine") {
            mine = &row;
        }
    }
    ASSERT_NE(mine, nullptr);
    QTest::mouseClick(&party, Qt::LeftButton, Qt::NoModifier, party.DeleteCell(*mine).center());
    auto bodies = [this] {
        std::vector<std::string> stored;
        SQLiteStatement query(*reader);
        query.Sql("SELECT msg_body FROM messages ORDER BY id;");
        while (query.FetchRow()) {
            stored.push_back(query.GetColumnString(0));
        }
        return stored;
    };
    const std::vector<std::string> expected = {"first", "another program"};
    EXPECT_TRUE(ProcessUntil([&] { return bodies() == expected; }))
        << "history.db holds " << testing::PrintToString(bodies());
    ASSERT_EQ(history.GetMessages().size(), 1u);
    EXPECT_EQ(history.GetMessages().front()->record.body, "first");
}

// The profile on a disk whose syncs the test holds, from before the console starts.
class MessagesOnASlowDisk : public MessageFlood {
protected:
    void SetUp() override {
        disk = std::make_unique<SlowDisk>(dir.path().toStdString());
        MessageFlood::SetUp();
    }
    void TearDown() override {
        disk->Release();
        MessageFlood::TearDown();
        disk.reset();
    }

    std::unique_ptr<SlowDisk> disk;
};

// A burst that arrives while the disk holds its commit: the GUI thread never waits for the disk
// (it syncs nothing itself, and runs what is posted to it meanwhile); the exchange hears nothing
// and nothing is shown while the commit is under way, and once the disk confirms it every
// message is answered as taken, stored and listed.
TEST_F(MessagesOnASlowDisk, TheWindowGoesOnAndMessagesAreAnsweredOnceCommitted) {
    disk->HoldAllButThisThread();
    json documents = json::array();
    for (int i = 1; i <= 3; ++i) {
        documents.push_back(
            {{"method", kImArrived},
             {"params", ArrivedIm("\"Ann Baker\"<pbx:201>", "slow " + std::to_string(i),
                                  std::to_string(7100 + i))}});
    }
    const int since = exchange.NextIndex();
    ASSERT_TRUE(exchange.Send(documents, onTheLink));
    ASSERT_TRUE(ProcessUntil([&] {
        return disk->SyncedOnHoldersThread() || disk->WaitForHeldSync(std::chrono::milliseconds(0));
    }));
    EXPECT_FALSE(disk->SyncedOnHoldersThread()) << "the GUI thread waited for the disk";
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    EXPECT_TRUE(ProcessUntil([&] { return ran; }));
    EXPECT_EQ(Taken(since), 0u);
    const CHistoryManager& history = *app->GetProfile()->GetHistoryManager();
    EXPECT_TRUE(history.GetMessages().empty());

    disk->Release();
    ASSERT_TRUE(ProcessUntil([&] { return Taken(since) == 3; }));
    for (const RecordedDocument& taken : exchange.Documents({{"method", "responseim"}}, since)) {
        EXPECT_EQ(taken.params[1], true) << taken.id;
    }
    EXPECT_EQ(StoredRows(), 3);
    ASSERT_EQ(history.GetMessages().size(), 3u);
    EXPECT_EQ(history.GetMessages().front()->record.body, "slow 3");
    EXPECT_FALSE(disk->SyncedOnHoldersThread());
}

// The link ends while the disk holds the commit of a message that came on it, and the exchange,
// never having heard of the message, sends it again on the next link under an id of that link.
// Whether the commit is known before the new link or only after the message came again, the
// message is stored and listed once and answered as taken once, on the new link under its id
// there; the id of the old link never goes out on the new one.
class MessagesAcrossANewLink : public MessagesOnASlowDisk {
protected:
    // The message from Ann, as the exchange sends it on that link under that id.
    void SendMessage(const std::string& id, const SendOptions& link) {
        ASSERT_TRUE(exchange.Send(
            json::array({{{"method", kImArrived},
                          {"params", ArrivedIm("\"Ann Baker\"<pbx:201>", "once only", id)}}}),
            link));
    }
    // Ends the console's link from the exchange's side and waits until the console knows it.
    void EndTheLink() {
        ASSERT_TRUE(exchange.CloseLink(onTheLink.link));
        CCallManager& manager = *Frame().CallManager();
        ASSERT_TRUE(ProcessUntil([&] { return manager.Connection().IsDisconnected(); }));
    }
    // Signs in again; the new link.
    SendOptions NewLink() {
        SignIn();
        const std::optional<RecordedDocument> extList = WaitSubscription(6);
        SendOptions newLink;
        newLink.link = extList.has_value() ? extList->link : 0;
        EXPECT_NE(newLink.link, onTheLink.link);
        return newLink;
    }
    // The message comes on the link, whose end the console knows before the disk confirms the
    // message's commit; then the commit, and the message listed.
    void CommitAfterTheLinkEnded() {
        disk->HoldAllButThisThread();
        SendMessage("7301", onTheLink);
        ASSERT_TRUE(
            ProcessUntil([&] { return disk->WaitForHeldSync(std::chrono::milliseconds(0)); }));
        EndTheLink();
        disk->Release();
        const CHistoryManager& history = *app->GetProfile()->GetHistoryManager();
        ASSERT_TRUE(ProcessUntil([&] { return history.GetMessages().size() == 1; }));
    }
    void ExpectStoredAndAnsweredOnce(int since, const SendOptions& newLink) {
        ASSERT_TRUE(ProcessUntil([&] { return Taken(since) >= 1; }));
        // Anything more the console would say has gone out by the time a second answer would.
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        ASSERT_TRUE(ProcessUntil([&] { return ran; }));
        const std::vector<RecordedDocument> answers =
            exchange.Documents({{"method", "responseim"}}, since);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].id, "7302");
        EXPECT_EQ(answers[0].link, newLink.link);
        EXPECT_EQ(answers[0].params[1], true);
        EXPECT_EQ(StoredRows(), 1);
        const CHistoryManager& history = *app->GetProfile()->GetHistoryManager();
        ASSERT_EQ(history.GetMessages().size(), 1u);
        EXPECT_EQ(history.GetMessages().front()->record.body, "once only");
    }
};

TEST_F(MessagesAcrossANewLink, CommittedWhileTheLinkIsDownAndSentAgainAfter) {
    const int since = exchange.NextIndex();
    ASSERT_NO_FATAL_FAILURE(CommitAfterTheLinkEnded());
    const SendOptions newLink = NewLink();
    SendMessage("7302", newLink);
    ExpectStoredAndAnsweredOnce(since, newLink);
}

// The same when the console is closed before the exchange sends the message again: what never
// reached the exchange is kept with the history, so the sending after the next start is answered
// and not stored a second time.
TEST_F(MessagesAcrossANewLink, CommittedWhileTheLinkIsDownAndSentAgainAfterTheNextStart) {
    const int since = exchange.NextIndex();
    ASSERT_NO_FATAL_FAILURE(CommitAfterTheLinkEnded());
    ExitConsole();
    RestartConsole();
    const SendOptions newLink = NewLink();
    SendMessage("7302", newLink);
    ExpectStoredAndAnsweredOnce(since, newLink);
}

TEST_F(MessagesAcrossANewLink, SentAgainWhileTheCommitIsUnderWay) {
    disk->HoldAllButThisThread();
    const int since = exchange.NextIndex();
    SendMessage("7301", onTheLink);
    ASSERT_TRUE(ProcessUntil([&] { return disk->WaitForHeldSync(std::chrono::milliseconds(0)); }));
    EndTheLink();
    const SendOptions newLink = NewLink();
    SendMessage("7302", newLink);
    EXPECT_TRUE(ProcessUntil(
        [&] { return Log().find("Message 7302 is message 7301 again") != std::string::npos; }));
    EXPECT_EQ(Taken(since), 0u);
    EXPECT_FALSE(disk->SyncedOnHoldersThread()) << "the GUI thread waited for the disk";
    disk->Release();
    ExpectStoredAndAnsweredOnce(since, newLink);
}

}  // namespace
