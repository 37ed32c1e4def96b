// The messenger pane over the call manager, signed in to the test exchange on loopback: a sent
// message goes from pending to delivered, a refused one comes back into its box, a text holding a
// document end stays one message on the wire, and an arriving message opens an alert whose click
// brings up that sender's conversation.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "alerts/CIncomingAlertWnd.h"
#include "calls/CCallManager.h"
#include "controls/CHalyxButton.h"
#include "dialer/CAddressTextBox.h"
#include "history/CHistoryManager.h"
#include "lists/CFilteredMsgHistoryList.h"
#include "panes/CHalyxMessengerWnd.h"
#include "platform/MessageTarget.h"
#include "platform/qt/QtMessageLoop.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "router/MainFrameMessages.h"
#include "support/TestExchange.h"
#include "support/qt/QtTestApp.h"

#include "calls/CallManagerDoubles.h"
#include "store/ProfileFixture.h"

namespace {

using nlohmann::json;

class MessengerExchangeTest : public ::testing::Test {
protected:
    // rules: what the exchange does with the console's sendim.
    void Start(const json& rules) {
        TestExchangeOptions options;
        options.scenario = {{"users", {{"200", "secret"}}}, {"rules", rules}};
        ASSERT_TRUE(exchange.Start(options)) << exchange.LastError();
        HudConfig& hud = config.GetHudConfig();
        hud.serverAddress = "127.0.0.1";
        hud.serverPort = exchange.Port();
        hud.username = "200";
        hud.password = "secret";
        hud.requestTimeout = 20;
        hud.queueSipPhone = "200";
        hud.ownDisplayName = "Operator";
        ASSERT_TRUE(manager.Create(loop, shell, config));
        manager.SetMediaFolder("/nonexistent/");
        pane = std::make_unique<CHalyxMessengerWnd>(&manager, loop, &config, nullptr, &history);
        ASSERT_TRUE(pane->Create(frame.Handle()));
        pane->resize(360, 460);
        pane->show();
        manager.AddListener(*pane);
        manager.Connect();
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return manager.Connection().IsConnected(); }));
        // The extension list's arrival, which registration waits for, is not part of these tests.
        pane->OnRegistered();
    }
    void TearDown() override {
        if (pane) {
            const std::vector<CIncomingAlertWnd*> open = pane->OpenAlerts().Alerts();
            for (CIncomingAlertWnd* alert : open) {
                delete alert;
            }
            manager.Disconnect(true, true);
            QtTestApp::ProcessUntil([&] { return manager.Connection().IsDisconnected(); });
        }
        pane.reset();
    }

    void Write(const QString& address, const QString& text) {
        pane->AddressBox()->SetText(address);
        pane->MessageBox()->SetText(text);
    }
    void ClickSend() {
        ASSERT_FALSE(pane->SendButton()->IsDisabled());
        QTest::mouseClick(pane->SendButton(), Qt::LeftButton);
    }
    const MessageRecord* Sent() const {
        for (const auto& entry : history.GetMessages()) {
            if (entry->record.direction == 1) {
                return &entry->record;
            }
        }
        return nullptr;
    }

    TestExchange exchange;
    QtMessageLoop loop;
    RecordingShell shell;
    WinConfig config{static_cast<WinProfile*>(nullptr)};
    // The profile's own store: a message is taken once it is committed to its history.db.
    LoadedProfile profile;
    CHistoryManager& history = *profile->GetHistoryManager();
    CCallManager manager;
    std::unique_ptr<CHalyxMessengerWnd> pane;
    // The main frame's part: an alert's click shows the messenger, which gets the message.
    MessageTarget frame{loop, [this](Message& message) -> int64_t {
                            if (message.code == WM_SHOW_MESSENGER && pane) {
                                pane->Handle().Post(WM_SHOW_MESSENGER, message.wParam, 0);
                            }
                            return 0;
                        }};
};

json Answer(const json& then) {
    return json::array({{{"method", "sendim"}, {"action", "answer"}, {"then", then}}});
}

TEST_F(MessengerExchangeTest, SentMessageIsPendingThenDelivered) {
    Start(Answer(json::array(
        {{{"method", kCallService + "responseim"}, {"params", {"$id", true}}, {"delay_ms", 50}}})));
    Write("  201 ", "first line\n\nthird\tline\t\nend\n");
    ClickSend();
    const MessageRecord* sent = Sent();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->deliveryStatus, 1);
    EXPECT_EQ(sent->recipient.address, "201");
    EXPECT_EQ(sent->sender.storedText, "\"Operator\" 200");
    // The stored copy has a blank after its last line break; the wire text has not.
    EXPECT_EQ(sent->body, "first line\r\n \r\nthird    line\t\r\nend\r\n ");
    EXPECT_EQ(pane->MessageBox()->Text(), "");
    EXPECT_EQ(pane->AddressBox()->Text(), "  201 ");

    auto doc = exchange.WaitDocument({{"method", "sendim"}});
    ASSERT_TRUE(doc);
    const json& message = doc->params[0];
    EXPECT_EQ(message["To"], "tel:201");
    EXPECT_EQ(message["MsgBody"], "first line\r\n \r\nthird    line\t\r\nend\r\n");
    EXPECT_EQ(message["MsgType"], "text");
    EXPECT_EQ(message["MsgSubType"], "plain");
    EXPECT_EQ(doc->id, std::to_string(sent->requestId));

    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return Sent()->deliveryStatus == 2; }));
    EXPECT_TRUE(pane->Notice().isEmpty());
}

TEST_F(MessengerExchangeTest, RefusedMessageComesBackIntoTheBox) {
    Start(Answer(
        json::array({{{"method", kCallService + "responseim"}, {"params", {"$id", false, 7}}}})));
    Write("201", "please call");
    ClickSend();
    EXPECT_EQ(pane->MessageBox()->Text(), "");
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return Sent()->deliveryStatus == 0; }));
    EXPECT_EQ(Sent()->errorCode, 7);
    EXPECT_EQ(pane->MessageBox()->Text(), "please call");
    EXPECT_TRUE(pane->Notice().contains("not delivered"));
}

TEST_F(MessengerExchangeTest, ADocumentEndInTheTextStaysInsideOneMessage) {
    Start(Answer(json::array()));
    const std::string forged = std::string("<?xml version=\"1.0\"?><methodCall><methodName>") +
                               kCallService + "sendim</methodName><params></params></methodCall>";
    Write("201", QString::fromStdString("hi\r\n\r\n" + forged + "\r\n\r\nafter"));
    ClickSend();
    auto doc = exchange.WaitDocument({{"method", "sendim"}});
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->params[0]["MsgBody"], "hi\r\n \r\n" + forged + "\r\n \r\nafter");
    // Something after it that the exchange answers proves nothing more was read from the text.
    Write("201", "next");
    ClickSend();
    ASSERT_TRUE(exchange.WaitDocument({{"method", "sendim"}}, doc->index + 1));
    EXPECT_EQ(exchange.Documents({{"method", "sendim"}}).size(), 2u);
    EXPECT_TRUE(exchange.Documents({{"kind", "unreadable"}}).empty());
    EXPECT_TRUE(exchange.Documents({{"kind", "fault"}}).empty());
}

TEST_F(MessengerExchangeTest, ArrivingMessageAlertsAndItsClickOpensTheConversation) {
    Start(json::array());
    ASSERT_TRUE(exchange.Notify(kCallService + "imarrived",
                                json::array({{{"From", "201"},
                                              {"Contact", "\"Ann Baker\"<pbx:201>"},
                                              {"To", "tel:200"},
                                              {"MsgType", "text"},
                                              {"MsgSubType", "plain"},
                                              {"MsgBody", "Are you free?"}},
                                             "5001"})));
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return !pane->OpenAlerts().IsEmpty(); }));
    // The console took it.
    auto taken = exchange.WaitDocument({{"method", "responseim"}});
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id, "5001");
    EXPECT_EQ(taken->params[1], true);

    CIncomingAlertWnd* alert = pane->OpenAlerts().Alerts().front();
    EXPECT_EQ(alert->Record().sender.name, "Ann Baker");
    EXPECT_EQ(alert->Record().body, "Are you free?");
    QPointer<CIncomingAlertWnd> watch = alert;
    QTest::mouseClick(alert, Qt::LeftButton, {}, alert->MessageArea().center());
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return pane->AddressBox()->Text() == "201"; }));
    EXPECT_EQ(history.GetSelectedParty(), "201");
    // The alert is on its way out, and the conversation slides open.
    alert->OnTimer(CIncomingAlertWnd::kTimerClose);
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return watch.isNull(); }));
    for (int step = 0; step < 100 && pane->Timers().IsRunning(CHalyxMessengerWnd::kTimerSlideLists);
         ++step) {
        pane->OnTimer(CHalyxMessengerWnd::kTimerSlideLists);
    }
    ASSERT_EQ(pane->PartyList()->MessageRows().size(), 1u);
    EXPECT_TRUE(pane->PartyList()->isVisible());
}

}  // namespace
