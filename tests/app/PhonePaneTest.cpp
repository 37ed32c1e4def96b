// The phone pane in the whole program: its size on every layout, the splitters beside it, and
// where the keyboard focus stays while calls come and go.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "calls/CallTable.h"
#include "controls/CHalyxButton.h"
#include "controls/CHalyxCustomEdit.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "frame/CConsoleWndBase.h"
#include "frame/CHalyxSplitter.h"
#include "frame/CMainFrame.h"
#include "frame/FrameClientArea.h"
#include "paneids/PaneKind.h"
#include "panes/CHalyxMessengerWnd.h"
#include "watch/WatchedPhone.h"

namespace {

using nlohmann::json;

// Fixture for the whole-program phone pane tests. It adds helpers that drag a splitter with
// synthetic mouse events and that feed the console a dialog notification for the operator's own
// phone.
class PhonePane : public WholeProgram {
protected:
    // Drags the bar by delta and lets the frame lay the panes out again, as a release does.
    static void Drag(CHalyxSplitter& bar, QPoint delta) {
        // The press starts at the bar's centre, so it lands inside the bar in either orientation.
        // The global point comes from the same local point, so both coordinate pairs shift by the
        // same delta.
        const QPointF local = QRectF(bar.rect()).center();
        const QPointF global = bar.mapToGlobal(local);
        // The press holds LeftButton, the move changes no button while LeftButton stays held, and
        // the release drops every held button: the sequence a real drag produces.
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&bar, &press);
        QMouseEvent move(QEvent::MouseMove, local + delta, global + delta, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local + delta, global + delta,
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &release);
        // The bar posts the new layout once its own handling has ended.
        QCoreApplication::sendPostedEvents();
    }
    // A step the bar's range allows, towards the larger side.
    static QPoint Step(const CHalyxSplitter& bar) {
        const Rect& range = bar.Range();
        if (bar.Orientation() == CHalyxSplitter::kHorizontal) {
            // A horizontal bar moves vertically. It steps down by 20 while its bottom edge then
            // stays within the range, else up by 20. For example, y 400, height 4 and range bottom
            // 430 give 424 <= 430, so +20.
            return {0, bar.y() + bar.height() + 20 <= range.bottom ? 20 : -20};
        }
        // A vertical bar compares only its left edge with the range's right side, not its width.
        return {bar.x() + 20 <= range.right ? 20 : -20, 0};
    }
    // A call of the own phone that the console did not place, as its dialog reports it.
    void SendOwnDialog(const RecordedDocument& subscription, int state) {
        // The remote party and the local address are fixed, so each call of this helper describes
        // the same call 77.
        json entry = {{"CallID", "77"},
                      {"CallGUID", "guid-77"},
                      {"CallType", 0},
                      {"DlgState", state},
                      {"Dir", 0},
                      {"CallState", 0},
                      {"Dur", 0},
                      {"Remote", "\"Caller\" <sip:300@127.0.0.1>"},
                      {"Local", "sip:200@127.0.0.1"}};
        // Only the state the test sends second carries an Event field. The test sends state 2 and
        // waits for one call record, then state 3 and waits for none.
        if (state == 3) {
            entry["Event"] = 4;
        }
        // The notification goes out on the subscription's own link, and its first parameter is the
        // subscription's id.
        SendOptions options;
        options.link = subscription.link;
        // A failed ASSERT here returns from this helper only, not from the test. The test then
        // goes on to wait for the call records.
        ASSERT_TRUE(exchange.Notify("Services.CallProcessingService.dlgarrived",
                                    json::array({subscription.id, json::array({entry})}), options))
            << exchange.LastError();
    }
};

// For four layouts, the phone must keep 300x210 with all its checked buttons inside its content.
// Each visible splitter, dragged and dragged back, must land exactly where it was dropped.
TEST_F(PhonePane, KeepsItsSizeOnEveryLayoutAndTheSplittersStayWhereDropped) {
    StartExchange();
    StartConsole();
    CHalyxDialer& phone = Dialer();
    FrameClientArea& client = Frame().Client();
    // Every row except the profile's own hides all of these panes first, so the row's open list
    // alone decides the layout.
    const int others[] = {kPaneHistory, kPaneSendIm, kPaneVoicemail};
    struct Row {
        const char* layout;
        bool asStarted;         // the profile's own layout
        std::vector<int> open;  // else these are opened in this order beside the phone
    };
    // The profile's layout must come first, because it is checked before any ShowPane call changes
    // it.
    const Row rows[] = {
        {"over the history, the messenger over voice mail beside", true, {}},
        {"alone", false, {}},
        {"over the messenger", false, {kPaneSendIm}},
        {"over voice mail, the history beside", false, {kPaneVoicemail, kPaneHistory}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.layout);
        if (!row.asStarted) {
            for (int kind : others) {
                Frame().ShowPane(kind, false);
            }
            for (int kind : row.open) {
                Frame().ShowPane(kind, true);
            }
        }
        ASSERT_TRUE(phone.isVisible());
        EXPECT_EQ(phone.size(), QSize(300, 210));
        for (int id : {DialerId::kTransfer, DialerId::kVoiceMailTransfer, DialerId::kPark,
                       DialerId::kDnd, DialerId::kDialPad, DialerId::kCall, DialerId::kHangUp}) {
            SCOPED_TRACE(id);
            auto* button = phone.findChild<CHalyxButton*>(QString("dialerButton%1").arg(id));
            ASSERT_NE(button, nullptr);
            // The failure message prints the button's bottom against the content's bottom, which
            // is the overflow this check catches.
            EXPECT_TRUE(phone.ContentRect().contains(button->geometry()))
                << button->geometry().y() + button->height() << " below "
                << phone.ContentRect().bottom();
        }
        // Hidden splitters play no part in the current layout and are skipped.
        for (int i = 0; i < PaneLayoutRules::kSplitterCount; ++i) {
            CHalyxSplitter& bar = *client.Splitter(i);
            if (!bar.isVisible()) {
                continue;
            }
            SCOPED_TRACE("splitter " + std::to_string(i));
            const QPoint step = Step(bar);
            const QPoint before = bar.pos();
            Drag(bar, step);
            // The bar must sit exactly where it was dropped, and the drag back by -step must
            // restore its old position.
            EXPECT_EQ(bar.pos(), before + step);
            EXPECT_EQ(phone.size(), QSize(300, 210));
            Drag(bar, -step);
            EXPECT_EQ(bar.pos(), before);
        }
    }
}

TEST_F(PhonePane, ASplitterDragLeavesTheActivePaneActive) {
    StartExchange();
    StartConsole();
    Frame().activateWindow();
    // Activation reaches the window asynchronously, so events are pumped until the frame is the
    // active window.
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
    CHalyxDialer& phone = Dialer();
    phone.setFocus();
    ASSERT_TRUE(phone.IsActive());
    FrameClientArea& client = Frame().Client();
    // The bars are never dragged back, so each later bar is checked in the layout that the earlier
    // drags left.
    for (int i = 0; i < PaneLayoutRules::kSplitterCount; ++i) {
        CHalyxSplitter& bar = *client.Splitter(i);
        if (!bar.isVisible()) {
            continue;
        }
        SCOPED_TRACE("splitter " + std::to_string(i));
        Drag(bar, Step(bar));
        EXPECT_TRUE(phone.IsActive());
        // After every drag, any pane other than the phone that became active fails the test and is
        // named by its title.
        for (CConsoleWndBase* pane : client.Panes()) {
            if (pane != &phone) {
                EXPECT_FALSE(pane->IsActive()) << pane->Title().toStdString();
            }
        }
    }
}

TEST_F(PhonePane, ACallOfTheOwnPhoneLeavesTheFocusInTheMessageBeingWritten) {
    StartExchange();
    StartConsole();
    SignIn();
    // The own phone's dialogs must be subscribed before the console can attach the dialog
    // notifications to it.
    ASSERT_TRUE(ProcessUntil([&] {
        WatchedPhone* own = Phone(std::to_string(kOperator));
        return own != nullptr && own->dialogSubscribed != 0;
    })) << "the own phone's dialogs were never granted";
    const std::optional<RecordedDocument> subscription =
        WaitSubscription(3, std::to_string(kOperator));
    ASSERT_TRUE(subscription.has_value());
    Frame().activateWindow();
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));

    // The operator starts a number in the phone pane, then writes a message.
    CHalyxDialer& phone = Dialer();
    phone.setFocus();
    // Each key goes to whatever widget holds the focus. The first digit opens the number box, as
    // the check of its text shows.
    for (char key : std::string("30")) {
        QTest::keyClick(QApplication::focusWidget(), key);
    }
    auto* box = phone.findChild<CAddressTextBox*>("dialerAddress");
    ASSERT_TRUE(box->isVisible());
    ASSERT_EQ(box->Text(), "30");
    auto* message = Messenger().findChild<CAddressTextBox*>("messengerMessage");
    ASSERT_NE(message, nullptr);
    // Clicking the viewport moves the focus into the message's inner editor, so the typed text and
    // the focus check refer to that editor.
    QTest::mouseClick(message->Inner()->viewport(), Qt::LeftButton);
    QTest::keyClicks(message->Inner(), "see you");
    ASSERT_EQ(QApplication::focusWidget(), message->Inner());
    ASSERT_TRUE(Messenger().IsActive());

    // A call rings on the own phone and ends there.
    const CallTable& calls = Frame().CallManager()->Calls();
    SendOwnDialog(*subscription, 2);
    // Waiting for one record, then for none, makes sure the console has handled each state before
    // the next is sent.
    ASSERT_TRUE(ProcessUntil([&] { return calls.CountCallRecords() == 1; }));
    SendOwnDialog(*subscription, 3);
    ASSERT_TRUE(ProcessUntil([&] { return calls.CountCallRecords() == 0; })) << Log();

    // The ringing and the ended call must not take the focus, activate the phone pane or touch the
    // text being written.
    EXPECT_EQ(QApplication::focusWidget(), message->Inner());
    EXPECT_TRUE(Messenger().IsActive());
    EXPECT_FALSE(phone.IsActive());
    EXPECT_EQ(message->Text(), "see you");
}

TEST_F(PhonePane, DiallingKeepsTheFocusInThePhonePane) {
    StartExchange();
    StartConsole();
    SignIn();
    Frame().activateWindow();
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
    CHalyxDialer& phone = Dialer();
    auto* box = phone.findChild<CAddressTextBox*>("dialerAddress");
    phone.setFocus();
    for (char key : std::string("30")) {
        QTest::keyClick(QApplication::focusWidget(), key);
    }
    ASSERT_EQ(QApplication::focusWidget(), box->Inner());
    // Return dials the number. The box then hides and the focus goes back to the pane widget
    // itself, not to another pane.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_FALSE(box->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &phone);
    EXPECT_TRUE(phone.IsActive());
    EXPECT_FALSE(Messenger().IsActive());
    // The next number starts in the pane, not in another pane's box.
    QTest::keyClick(QApplication::focusWidget(), '4');
    // A digit typed on the pane reopens the box holding that digit alone, so the dialled "30" is
    // gone.
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->Text(), "4");
}

}  // namespace
