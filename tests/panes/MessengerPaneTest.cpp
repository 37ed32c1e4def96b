// The messenger pane on the offscreen platform, over a history store kept in memory: the Send
// rule, the delivery answers, a message that cannot go out, the one-party list sliding open and
// closed over its timer steps, arriving messages with their alerts, and the two message lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "HeardAnswers.h"
#include "alerts/CIncomingAlertWnd.h"
#include "callcontrol/ImEvent.h"
#include "callcontrol/IntPairEvent.h"
#include "calls/CCallManager.h"
#include "calls/CallManagerDoubles.h"
#include "controls/CHalyxButton.h"
#include "controls/CHalyxCustomEdit.h"
#include "controls/CHalyxScrollBar.h"
#include "controls/CLabel.h"
#include "controls/OpenLink.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CDialPadWnd.h"
#include "history/CHistoryManager.h"
#include "lists/CFilteredMsgHistoryList.h"
#include "lists/CMessageHistoryList.h"
#include "panes/CHalyxMessengerWnd.h"
#include "platform/MessageTarget.h"
#include "platform/StringTable.h"
#include "platform/qt/QtMessageLoop.h"
#include "popups/CHistoryInfoWnd.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "router/MainFrameMessages.h"
#include "store/ProfileFixture.h"
#include "support/LinkSignals.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ShownAlerts.h"

namespace {

MessageRecord Stored(uint64_t requestId, int direction, const std::string& other,
                     const std::string& body, int status) {
    MessageRecord record;
    record.requestId = requestId;
    record.direction = direction;
    record.deliveryStatus = status;
    record.time = 1700000000;
    HistoryParty& party = direction != 0 ? record.recipient : record.sender;
    party.storedText = other;
    party.Parse();
    HistoryParty& own = direction != 0 ? record.sender : record.recipient;
    own.storedText = "200";
    own.Parse();
    record.body = body;
    record.type = "text";
    record.subtype = "plain";
    return record;
}

ImEvent Arrived(const std::string& contact, const std::string& body) {
    ImEvent im;
    im.From = contact;
    im.Contact = contact;
    im.To = "200";
    im.MsgType = "text";
    im.MsgSubType = "plain";
    im.MsgBody = body;
    return im;
}

// Alerts own themselves; a test ends with none left behind.
void CloseAllAlerts(const CHalyxMessengerWnd& pane) {
    const std::vector<CIncomingAlertWnd*> open = pane.OpenAlerts().Alerts();
    for (CIncomingAlertWnd* alert : open) {
        delete alert;
    }
}

class MessengerPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        HudConfig& hud = config.GetHudConfig();
        hud.queueSipPhone = "200";
        hud.ownDisplayName = "Operator";
        ASSERT_TRUE(manager.Create(loop, shell, config));
        pane = std::make_unique<CHalyxMessengerWnd>(&manager, loop, &config, nullptr, &history);
        ASSERT_TRUE(pane->Create(mainWindow.Handle()));
        pane->resize(360, 460);
        pane->show();
    }
    void TearDown() override {
        if (pane) {
            CloseAllAlerts(*pane);
        }
        pane.reset();
    }

    void Type(CAddressTextBox* box, const QString& text) { box->SetText(text); }
    bool SendDisabled() const { return pane->SendButton()->IsDisabled(); }
    // The call manager signed in as far as its own signals go; it has no exchange behind it.
    void SignIn() {
        ASSERT_TRUE(test_support::PostSignedIn(manager));
        ASSERT_TRUE(QtTestApp::ProcessUntil([this] { return manager.Connection().IsConnected(); }));
    }
    // Runs the list slide to its end; the number of steps it took.
    int RunSlide() {
        int steps = 0;
        while (pane->Timers().IsRunning(CHalyxMessengerWnd::kTimerSlideLists) && steps < 100) {
            pane->OnTimer(CHalyxMessengerWnd::kTimerSlideLists);
            ++steps;
        }
        return steps;
    }

    QtMessageLoop loop;
    RecordingShell shell;
    CCallManager manager;
    WinConfig config{static_cast<WinProfile*>(nullptr)};
    // A store with its file: only what it commits is taken and shown.
    LoadedProfile profile;
    CHistoryManager& history = *profile->GetHistoryManager();
    std::vector<Message> toFrame;
    MessageTarget mainWindow{
        loop, [this](Message& message) -> int64_t {
            toFrame.push_back(Message(message.code, message.wParam, message.lParam));
            return 0;
        }};
    std::unique_ptr<CHalyxMessengerWnd> pane;
};

TEST_F(MessengerPaneTest, SendFollowsTheTextsOnlyWhileConnected) {
    EXPECT_TRUE(SendDisabled());
    EXPECT_TRUE(pane->DialPadButton()->IsDisabled());
    // Disconnected: typing changes nothing about Send.
    Type(pane->AddressBox(), "201");
    Type(pane->MessageBox(), "hi");
    EXPECT_TRUE(SendDisabled());
    // Registration applies the rule whatever the link's state; then the texts drive it.
    pane->OnRegistered();
    EXPECT_FALSE(pane->DialPadButton()->IsDisabled());
    EXPECT_FALSE(SendDisabled());
    SignIn();
    struct Step {
        const char* name;
        QString address;
        QString message;
        bool disabled;
    };
    const Step steps[] = {
        {"no message", "201", "", true},
        {"message and address", "201", "hello", false},
        {"address of blanks", "   ", "hello", true},
        {"address with blanks around", " 201 ", "hello", false},
        {"no address", "", "hello", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Type(pane->AddressBox(), step.address);
        Type(pane->MessageBox(), step.message);
        EXPECT_EQ(SendDisabled(), step.disabled);
    }
    pane->OnDisconnected(0);
    EXPECT_TRUE(SendDisabled());
    EXPECT_TRUE(pane->DialPadButton()->IsDisabled());
}

TEST_F(MessengerPaneTest, AMessageThatCannotGoOutStaysInItsBox) {
    // Signed in as far as the pane knows, but the call manager has no link to send on.
    SignIn();
    pane->OnRegistered();
    Type(pane->AddressBox(), "201");
    Type(pane->MessageBox(), "are you there?");
    ASSERT_FALSE(SendDisabled());
    QTest::mouseClick(pane->SendButton(), Qt::LeftButton);
    EXPECT_EQ(pane->MessageBox()->Text(), "are you there?");
    EXPECT_FALSE(pane->Notice().isEmpty());
    EXPECT_TRUE(history.GetMessages().empty());
    EXPECT_EQ(pane->AddressBox()->Text(), "201");
}

// The notice that a message did not go out stands beside the pane's title, never over it, at
// every width the pane takes, and shows whole.
TEST_F(MessengerPaneTest, TheNoticeStandsBesideThePanesTitle) {
    SignIn();
    pane->OnRegistered();
    Type(pane->AddressBox(), "201");
    Type(pane->MessageBox(), "are you there?");
    QTest::mouseClick(pane->SendButton(), Qt::LeftButton);
    ASSERT_FALSE(pane->Notice().isEmpty());
    const auto* notice = pane->findChild<CLabel*>("messengerNotice");
    ASSERT_NE(notice, nullptr);
    for (const int width : {300, 360, 520}) {
        SCOPED_TRACE(width);
        pane->resize(width, 460);
        ASSERT_FALSE(pane->TitleRect().isEmpty());
        EXPECT_FALSE(notice->geometry().intersects(pane->TitleRect()));
        EXPECT_TRUE(pane->ContentRect().contains(notice->geometry()));
        EXPECT_FALSE(notice->geometry().intersects(pane->AddressBox()->geometry()));
        const QFontMetrics metrics(notice->Font());
        EXPECT_LE(
            metrics.boundingRect(notice->contentsRect(), Qt::TextWordWrap, notice->Text()).height(),
            notice->contentsRect().height());
    }
}

// The label before the address box is the operator's language's, and the box begins past it
// however long the language writes it; the boxes name themselves in that language too.
TEST_F(MessengerPaneTest, TheAddressLabelAndTheBoxesSpeakTheOperatorsLanguage) {
    struct Row {
        uint16_t language;
        const char* label;
        const char* address;
    };
    const Row rows[] = {{strings::kEnglish, "To:", "To"},
                        {strings::kFrench, "\u00c0\u00a0:", "\u00c0"},
                        {strings::kSpanish, "Para:", "Para"}};
    QFont font("Liberation Sans");
    font.setPointSize(12);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        strings::SetUiLanguage(row.language);
        CHalyxMessengerWnd made(nullptr, loop, &config, nullptr, &history);
        ASSERT_TRUE(made.Create(mainWindow.Handle()));
        made.resize(360, 460);
        made.show();
        const int labelRight = made.ContentRect().left() + 3 +
                               QFontMetrics(font).horizontalAdvance(QString::fromUtf8(row.label));
        EXPECT_GT(made.AddressBox()->x(), labelRight);
        EXPECT_EQ(made.AddressBox()->Inner()->accessibleName(), QString::fromUtf8(row.address));
        // Where the label is short, the box stays where it always began.
        if (row.language == strings::kEnglish) {
            EXPECT_EQ(made.AddressBox()->x(), made.ContentRect().left() + 30);
        }
    }
    strings::SetUiLanguage(strings::kEnglish);
}

TEST_F(MessengerPaneTest, DeliveryAnswersChangeTheStoredStatus) {
    history.AddMessage(Stored(11, 1, "201", "first", 1));
    history.AddMessage(Stored(12, 1, "202", "second", 1));
    history.AddMessage(Stored(0, 0, "203", "received", 2));
    pane->RefreshLists();
    struct Row {
        const char* name;
        uint64_t requestId;
        IntPairEvent result;
        std::string body;
        int status;
        int errorCode;
    };
    const Row rows[] = {
        {"delivered", 11, {1, 0}, "first", 2, 0},
        {"refused with a code", 12, {0, 7}, "second", 0, 7},
        {"an answer nobody waits for changes nothing", 99, {0, 3}, "received", 2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pane->OnImResponse(&row.requestId, row.result);
        for (const auto& entry : history.GetMessages()) {
            if (entry->record.body == row.body) {
                EXPECT_EQ(entry->record.deliveryStatus, row.status);
                EXPECT_EQ(entry->record.errorCode, row.errorCode);
            }
        }
    }
    // The conversation list shows the new states in its colours.
    auto* list = static_cast<CMessageHistoryList*>(pane->MessageList());
    ASSERT_EQ(list->MessageRows().size(), 3u);
    for (const auto& row : list->MessageRows()) {
        SCOPED_TRACE(row.record.body);
        EXPECT_EQ(row.record.deliveryStatus, row.record.body == "second" ? 0 : 2);
    }
}

TEST_F(MessengerPaneTest, ARefusedMessageComesBackIntoAnEmptyBoxForTheSameParty) {
    history.AddMessage(Stored(21, 1, "202", "line one\r\nline two", 1));
    history.AddMessage(Stored(22, 1, "203", "to someone else", 1));
    Type(pane->AddressBox(), "202");
    const uint64_t refused = 21;
    pane->OnImResponse(&refused, IntPairEvent{0, 4});
    EXPECT_EQ(pane->MessageBox()->Text(), "line one\nline two");
    EXPECT_TRUE(pane->Notice().contains("202"));

    // Addressed to another party now: the text is not offered for it.
    Type(pane->MessageBox(), "");
    const uint64_t other = 22;
    pane->OnImResponse(&other, IntPairEvent{0, 4});
    EXPECT_EQ(pane->MessageBox()->Text(), "");

    // A new text in the box is never replaced.
    Type(pane->AddressBox(), "203");
    Type(pane->MessageBox(), "new words");
    pane->OnImResponse(&other, IntPairEvent{0, 4});
    EXPECT_EQ(pane->MessageBox()->Text(), "new words");
}

TEST_F(MessengerPaneTest, ThePartyListSlidesOpenAndClosed) {
    history.AddMessage(Stored(1, 1, "201", "to 201", 2));
    history.AddMessage(Stored(0, 0, "201", "from 201", 2));
    history.AddMessage(Stored(2, 1, "202", "to 202", 2));
    pane->RefreshLists();
    CHalyxHistoryList* full = pane->MessageList();
    CFilteredMsgHistoryList* party = pane->PartyList();
    const int closedTop = full->y();
    EXPECT_FALSE(party->isVisible());

    // The first character slides the list open in 25 steps of 10 ms.
    Type(pane->AddressBox(), "2");
    EXPECT_TRUE(pane->Timers().IsRunning(CHalyxMessengerWnd::kTimerSlideLists));
    EXPECT_TRUE(full->IsResizing());
    const int steps = RunSlide();
    // The path's 26 points (the first where the list stands, then 25 moves) and the tick that
    // ends the slide.
    EXPECT_EQ(steps, 27);
    EXPECT_FALSE(full->IsResizing());
    EXPECT_TRUE(party->isVisible());
    EXPECT_GT(full->y(), closedTop);
    EXPECT_GE(full->y() - closedTop, 100);
    EXPECT_TRUE(pane->FilterActive());
    EXPECT_TRUE(party->MessageRows().empty());

    // Further characters only refill it.
    Type(pane->AddressBox(), "201");
    EXPECT_FALSE(pane->Timers().IsRunning(CHalyxMessengerWnd::kTimerSlideLists));
    ASSERT_EQ(party->MessageRows().size(), 2u);
    EXPECT_EQ(history.GetSelectedParty(), "201");

    // Deleting the text slides it closed and hides it.
    Type(pane->AddressBox(), "");
    EXPECT_TRUE(pane->Timers().IsRunning(CHalyxMessengerWnd::kTimerSlideLists));
    RunSlide();
    EXPECT_FALSE(party->isVisible());
    EXPECT_EQ(full->y(), closedTop);
    EXPECT_FALSE(pane->FilterActive());
    EXPECT_EQ(history.GetMessageView(), CHistoryManager::kAllMessages);
}

TEST_F(MessengerPaneTest, ArrivingMessagesAreStoredAndAlerted) {
    const uint64_t last = history.LastMessageId();
    HeardAnswers exchange;
    exchange.Arrive(*pane, {Arrived("\"Ann Baker\" <201@pbx.local>", "Are you free?")});
    // After a quiet pause the next message gets an alert of its own.
    pane->Alerts().OnTimer(IncomingAlertQueue::kTimerPace);
    EXPECT_FALSE(pane->Alerts().Timers().IsRunning(IncomingAlertQueue::kTimerPace));
    exchange.Arrive(*pane, {Arrived("202", "Lunch?")});
    ASSERT_EQ(history.GetMessages().size(), 2u);
    std::vector<uint64_t> ids;
    for (const auto& entry : history.GetMessages()) {
        ids.push_back(entry->record.id);
        EXPECT_EQ(entry->record.deliveryStatus, 2);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<uint64_t>{last + 1, last + 2}));

    const std::vector<CIncomingAlertWnd*>& alerts = pane->OpenAlerts().Alerts();
    ASSERT_EQ(alerts.size(), 2u);
    // Stacked: the second right above the first.
    EXPECT_EQ(alerts[0]->width(), 202);
    EXPECT_EQ(alerts[1]->geometry().bottom() + 1, alerts[0]->geometry().top());

    // A click on the first alert's text asks the frame to show the messenger with its message.
    CIncomingAlertWnd* first = alerts[0];
    QPointer<CIncomingAlertWnd> watch = first;
    const uint64_t firstId = first->Record().id;
    first->OnLButtonDown(first->MessageArea().center());
    ASSERT_EQ(toFrame.size(), 1u);
    EXPECT_EQ(toFrame[0].code, WM_SHOW_MESSENGER);
    EXPECT_EQ(toFrame[0].wParam, firstId);
    // It closes within 20 ms: the timer, then the window from the loop.
    EXPECT_TRUE(first->Timers().IsRunning(CIncomingAlertWnd::kTimerClose));
    first->OnTimer(CIncomingAlertWnd::kTimerClose);
    EXPECT_EQ(alerts.size(), 1u);
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return watch.isNull(); }));

    // The frame passes the message on: the conversation with Ann opens.
    pane->Handle().Send(Message(WM_SHOW_MESSENGER, firstId, 0));
    EXPECT_EQ(pane->AddressBox()->Text(), "201@pbx.local");
    EXPECT_EQ(history.GetSelectedParty(), "201@pbx.local");
    RunSlide();
    ASSERT_EQ(pane->PartyList()->MessageRows().size(), 1u);
    EXPECT_EQ(pane->PartyList()->MessageRows()[0].record.body, "Are you free?");
    // An id that is not stored only logs.
    EXPECT_FALSE(pane->ShowMessageById(424242));
}

// The exchange hears that a message was taken only once it is committed: a store without its
// file commits none and keeps none (the exchange sends them again), and a pane without a store
// keeps nothing. Nothing is taken unless this pane says so.
TEST_F(MessengerPaneTest, MessagesThatAreNotCommittedAreNotTaken) {
    CHistoryManager fileless(nullptr);
    CHalyxMessengerWnd withoutFile(&manager, loop, &config, nullptr, &fileless);
    ASSERT_TRUE(withoutFile.Create(mainWindow.Handle()));
    HeardAnswers exchange;
    exchange.Arrive(withoutFile, {Arrived("201", "one"), Arrived("202", "two")});
    EXPECT_EQ(exchange.Heard(), (std::vector<bool>{false, false}));
    EXPECT_TRUE(fileless.GetMessages().empty());
    EXPECT_TRUE(withoutFile.OpenAlerts().Alerts().empty());

    CHalyxMessengerWnd storeless(&manager, loop, &config, nullptr, nullptr);
    ASSERT_TRUE(storeless.Create(mainWindow.Handle()));
    exchange.Clear();
    exchange.Arrive(storeless, {Arrived("203", "three")});
    EXPECT_EQ(exchange.Heard(), std::vector<bool>{false});

    exchange.Clear();
    exchange.Arrive(*pane, {Arrived("204", "four")});
    EXPECT_EQ(exchange.Heard(), std::vector<bool>{true});
    CloseAllAlerts(*pane);
}

// A flood is stored in one go and keeps one alert: the newest message, the others counted.
TEST_F(MessengerPaneTest, ABurstIsStoredWholeAndAlertedOnceWithTheOthersCounted) {
    std::vector<ImEvent> burst;
    for (int i = 1; i <= 1000; ++i) {
        burst.push_back(Arrived("\"Ann Baker\" <201@pbx.local>", "message " + std::to_string(i)));
    }
    HeardAnswers exchange;
    exchange.Arrive(*pane, burst);
    ASSERT_EQ(history.GetMessages().size(), 1000u);
    // The conversation list shows Ann's conversation once, with her newest message.
    const auto& rows = static_cast<CMessageHistoryList*>(pane->MessageList())->MessageRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].record.body, "message 1000");
    ASSERT_EQ(ShownAlerts().size(), 1u);
    CIncomingAlertWnd* alert = ShownAlerts().front();
    EXPECT_EQ(alert->Record().body, "message 1000");
    EXPECT_EQ(alert->More(), 999);
    EXPECT_EQ(alert->Title(), "New message (+999 more)");

    // More during the pause wait for its end; then the same alert shows the newest.
    exchange.Arrive(*pane, {Arrived("202", "one more")});
    exchange.Arrive(*pane, {Arrived("203", "the last")});
    EXPECT_EQ(history.GetMessages().size(), 1002u);
    EXPECT_EQ(alert->Record().body, "message 1000");
    EXPECT_EQ(alert->Title(), "New message (+999 more)");
    pane->Alerts().OnTimer(IncomingAlertQueue::kTimerPace);
    EXPECT_EQ(ShownAlerts(), std::vector<CIncomingAlertWnd*>{alert});
    EXPECT_EQ(alert->Record().body, "the last");
    EXPECT_EQ(alert->More(), 1001);
    EXPECT_EQ(alert->Title(), "New message (+1001 more)");

    // A click on it opens the conversation of the newest message.
    alert->OnLButtonDown(alert->MessageArea().center());
    ASSERT_EQ(toFrame.size(), 1u);
    EXPECT_EQ(toFrame[0].wParam, alert->Record().id);
    pane->Handle().Send(Message(WM_SHOW_MESSENGER, alert->Record().id, 0));
    EXPECT_EQ(pane->AddressBox()->Text(), "203");
}

// The program's path: the history's writer commits arriving messages away from the GUI thread.
// Until its commit is known the exchange hears nothing and the pane lists and alerts nothing;
// then it hears that each was taken and the pane shows them. A pane closed while the commit is
// under way is skipped: the answer still goes and the messages stay stored.
TEST_F(MessengerPaneTest, ArrivingMessagesWaitForTheWritersCommitAndAClosedPaneIsSkipped) {
    history.StartRetries(loop);
    HeardAnswers exchange;
    exchange.Arrive(*pane, {Arrived("201", "one"), Arrived("202", "two")});
    EXPECT_TRUE(exchange.Heard().empty());
    EXPECT_TRUE(history.GetMessages().empty());
    EXPECT_TRUE(static_cast<CMessageHistoryList*>(pane->MessageList())->MessageRows().empty());
    EXPECT_TRUE(pane->OpenAlerts().Alerts().empty());
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return !exchange.Heard().empty(); }));
    EXPECT_EQ(exchange.Heard(), (std::vector<bool>{true, true}));
    EXPECT_EQ(history.GetMessages().size(), 2u);
    EXPECT_EQ(static_cast<CMessageHistoryList*>(pane->MessageList())->MessageRows().size(), 2u);
    EXPECT_EQ(pane->OpenAlerts().Alerts().size(), 1u);

    exchange.Clear();
    exchange.Arrive(*pane, {Arrived("203", "three")});
    CloseAllAlerts(*pane);
    pane.reset();
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return !exchange.Heard().empty(); }));
    EXPECT_EQ(exchange.Heard(), std::vector<bool>{true});
    history.FinishWrites();
    EXPECT_EQ(history.GetMessages().size(), 3u);
}

TEST_F(MessengerPaneTest, ClearHistoryEmptiesBothStoreAndList) {
    history.AddMessage(Stored(1, 1, "201", "x", 2));
    pane->RefreshLists();
    ASSERT_EQ(static_cast<CMessageHistoryList*>(pane->MessageList())->MessageRows().size(), 1u);
    pane->ClearHistory();
    EXPECT_TRUE(history.GetMessages().empty());
    EXPECT_TRUE(static_cast<CMessageHistoryList*>(pane->MessageList())->MessageRows().empty());
}

TEST_F(MessengerPaneTest, OnePartyListWrapsLinksAndDeletes) {
    std::vector<std::string> opened;
    pane->PartyList()->SetLinkOpener([&](const std::string& address) {
        opened.push_back(address);
        return true;
    });
    const std::string longText =
        "This message is long enough to need several lines in the message column of the list";
    history.AddMessage(Stored(1, 1, "201", "see www.example.org and http://example.net/x", 1));
    history.AddMessage(Stored(2, 1, "201", longText, 0));
    history.AddMessage(Stored(3, 1, "202", "other party", 2));
    Type(pane->AddressBox(), "201");
    RunSlide();
    CFilteredMsgHistoryList* party = pane->PartyList();
    ASSERT_EQ(party->MessageRows().size(), 2u);

    // Rows follow each other, each as high as its wrapped lines.
    int y = 0;
    for (const auto& row : party->MessageRows()) {
        SCOPED_TRACE(row.record.body);
        EXPECT_EQ(row.rect.top, y);
        EXPECT_GE(row.rect.bottom - row.rect.top,
                  static_cast<int>(row.lines.size()) * party->GetRowHeight());
        y = row.rect.bottom;
    }
    const auto find = [&](const std::string& body) {
        for (const auto& row : party->MessageRows()) {
            if (row.record.body == body) {
                return &row;
            }
        }
        return static_cast<const CMessageHistoryList::MessageRow*>(nullptr);
    };
    const auto* wrapped = find(longText);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_GT(wrapped->lines.size(), 1u);

    const auto* linked = find("see www.example.org and http://example.net/x");
    ASSERT_NE(linked, nullptr);
    ASSERT_EQ(linked->links.size(), 2u);
    const int left = party->Columns().Left(CFilteredMsgHistoryList::kColumnMessage);
    const int offset = party->ScrollPosition();
    const auto at = [&](int link) {
        return linked->links[static_cast<size_t>(link)]
            .segments[0]
            .rect.translated(left, -offset)
            .center();
    };
    // Press on one link and release on the other: nothing opens.
    party->OnLButtonDown(at(0));
    EXPECT_FALSE(party->OnLButtonUp(at(1)));
    // Press and release on the same link open it.
    party->OnLButtonDown(at(1));
    EXPECT_TRUE(party->OnLButtonUp(at(1)));
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.net/x"}));
    EXPECT_TRUE(party->HandAt(at(0)));

    // The delete icon removes the message from the store and refreshes both lists.
    const QRect del = party->DeleteCell(*wrapped);
    party->OnLButtonDown(del.center());
    EXPECT_FALSE(party->IsClickOnText());
    EXPECT_EQ(history.GetMessages().size(), 2u);
    ASSERT_EQ(party->MessageRows().size(), 1u);
    EXPECT_EQ(static_cast<CMessageHistoryList*>(pane->MessageList())->MessageRows().size(), 2u);
}

TEST_F(MessengerPaneTest, DialPadKeysAndNumbersFromTheFrame) {
    // Before registration the dial-pad button does nothing.
    pane->OnDialPadButton();
    EXPECT_EQ(pane->DialPad(), nullptr);
    pane->OnRegistered();
    pane->OnDialPadButton();
    ASSERT_NE(pane->DialPad(), nullptr);
    EXPECT_TRUE(pane->DialPad()->isVisible());
    // Keys of the pad reach the address box, after what is typed.
    Type(pane->AddressBox(), "20");
    pane->Handle().Send(Message(WM_DIALPAD_KEY, '1', 0));
    EXPECT_EQ(pane->AddressBox()->Text(), "201");
    // A second press hides the pad; deactivating the pane hides it too.
    pane->OnDialPadButton();
    EXPECT_FALSE(pane->DialPad()->isVisible());
    pane->OnDialPadButton();
    pane->SetActive(0, 1);
    EXPECT_FALSE(pane->DialPad()->isVisible());

    // A number handed over by a list's double-click replaces the address.
    EXPECT_EQ(pane->SetPhoneNumber("305", "ignored", NumberMode::kShow), 1);
    EXPECT_EQ(pane->AddressBox()->Text(), "305");
    EXPECT_EQ(history.GetSelectedParty(), "305");
}

// An address from the exchange, or a number handed over from a list, enters the one-line box as
// received texts show: in its own order and on one line.
TEST_F(MessengerPaneTest, ReceivedAddressesEnterTheAddressBoxInTheirOwnOrderOnOneLine) {
    struct Row {
        const char* name;
        const char* sender;   // as the exchange named the sender
        const char* address;  // what the box shows of the address
        const char* number;   // what it shows of the sender's number handed over
    };
    const Row rows[] = {
        {"right-to-left override", "\"Eve\" \u202E206@pbx", "206@pbx", "206"},
        {"embeddings and isolates", "\u2066207\u2069@\u202Apbx\u202C", "207@pbx", "207"},
        {"line breaks", "20\r\n8@pbx", "20 8@pbx", "20 8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const MessageRecord record = Stored(0, 0, row.sender, "hi", 2);
        const uint64_t id = history.AddMessage(record);
        ASSERT_TRUE(pane->ShowMessageById(id));
        EXPECT_EQ(pane->AddressBox()->Text(), QString::fromUtf8(row.address));
        EXPECT_EQ(pane->AddressBox()->Inner()->document()->blockCount(), 1);
        EXPECT_EQ(pane->SetPhoneNumber(record.sender.userPart, "", NumberMode::kShow), 1);
        EXPECT_EQ(pane->AddressBox()->Text(), QString::fromUtf8(row.number));
        EXPECT_EQ(pane->AddressBox()->Inner()->document()->blockCount(), 1);
    }
}

TEST_F(MessengerPaneTest, WheelAndBarScrollTheListUnderThePointer) {
    for (int i = 0; i < 40; ++i) {
        history.AddMessage(Stored(static_cast<uint64_t>(i + 1), 1, std::to_string(300 + i),
                                  "message " + std::to_string(i), 2));
    }
    pane->RefreshLists();
    CHalyxScrollBar* bar = pane->MessageListBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->GetPos(), 0);
    const int row = pane->MessageList()->GetRowHeight();
    pane->OnVScroll(bar, SB_LINEDOWN, 0);
    EXPECT_EQ(bar->GetPos(), row);
    const QPoint over = pane->MessageList()->geometry().center();
    QWheelEvent down(over, pane->mapToGlobal(over), QPoint(), QPoint(0, -240), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane.get(), &down);
    EXPECT_EQ(bar->GetPos(), 3 * row);
    pane->OnVScroll(bar, SB_TOP, 0);
    EXPECT_EQ(bar->GetPos(), 0);
}

TEST_F(MessengerPaneTest, ConversationRowsShowTheirPopupAndDragAsThePartnersNumber) {
    history.AddMessage(Stored(1, 1, "\"Bob\" 202@pbx", "sent to Bob", 1));
    history.AddMessage(Stored(0, 0, "\"Ann\" 201@pbx", "from Ann", 2));
    history.AddMessage(Stored(0, 0, "\"Ann\" 201@pbx", "again from Ann", 2));
    pane->RefreshLists();
    auto* list = static_cast<CMessageHistoryList*>(pane->MessageList());
    // One row per partner.
    ASSERT_EQ(list->MessageRows().size(), 2u);
    for (const auto& row : list->MessageRows()) {
        const QPoint inside((row.rect.left + row.rect.right) / 2,
                            (row.rect.top + row.rect.bottom) / 2);
        SCOPED_TRACE(row.record.body);
        // A resting pointer opens the message's pop-up. Coming from another row, the first move
        // only closes that row's pop-up; the next one starts the wait.
        for (int moves = 0; moves < 2; ++moves) {
            QMouseEvent move(QEvent::MouseMove, inside, list->mapToGlobal(inside), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(list, &move);
        }
        ASSERT_TRUE(list->Timers().IsRunning(CHalyxHistoryList::kTimerHover));
        list->OnTimer(CHalyxHistoryList::kTimerHover);
        const CMsgHistoryInfoWnd* popup = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "MessagePopup" && window->isVisible()) {
                popup = static_cast<const CMsgHistoryInfoWnd*>(window);
            }
        }
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->Record().body, row.record.body);
        // A selected row drags as the partner's number.
        list->OnLButtonDown(inside);
        EXPECT_TRUE(list->AllowTextDrag());
        std::string number;
        EXPECT_TRUE(list->GetDragText(number));
        EXPECT_EQ(number, row.record.direction != 0 ? "202" : "201");
    }
}

TEST_F(MessengerPaneTest, AClickIntoTheAddressBoxOfAnInactivePaneKeepsTheFocusThere) {
    QApplication::setActiveWindow(pane.get());
    pane->SetActive(0, 1);
    QTest::mouseClick(pane->AddressBox()->Inner()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(pane->IsActive());
    ASSERT_EQ(QApplication::focusWidget(), pane->AddressBox()->Inner());
    QTest::keyClicks(QApplication::focusWidget(), "201");
    EXPECT_EQ(pane->AddressBox()->Text(), "201");
}

TEST(MessageLists, StatusColoursAndRowNumbers) {
    struct Row {
        int status;
        QColor colour;
    };
    const Row rows[] = {{0, QColor(255, 0, 0)},
                        {1, QColor(0, 128, 0)},
                        {2, QColor(7, 33, 49)},
                        {5, QColor(0, 128, 0)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        EXPECT_EQ(CMessageHistoryList::StatusColour(row.status), row.colour);
    }
    EXPECT_EQ(CMessageHistoryList::RowNumber(Stored(1, 1, "\"Bob\" 202@pbx", "x", 2)), "202");
    EXPECT_EQ(CMessageHistoryList::RowNumber(Stored(0, 0, "203@pbx", "x", 2)), "203");
}

}  // namespace
