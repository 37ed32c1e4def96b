// The console at the keyboard, as an operator works it: Tab goes round the phone pane's buttons,
// function keys press them from anywhere in the window, F6 and Ctrl+Tab move between the panes,
// and a number handed to the phone pane is dialled by Enter. And the tips the pointer brings up
// never take a click meant for the controls around them.
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "dialer/CDialPadWnd.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxMessengerWnd.h"
#include "shell/CAddressTextBox.h"
#include "shell/CConsoleWndBase.h"
#include "shell/CHalyxButton.h"
#include "shell/CHalyxCustomEdit.h"
#include "shell/CLabel.h"
#include "shell/CMainFrame.h"
#include "shell/FrameClientArea.h"
#include "views/NumberHandOver.h"

namespace {

using nlohmann::json;

// Where Tab goes round the phone pane: the number, the call and hang-up buttons beside it, the
// bottom row from left to right, the dial pad, the connection button.
constexpr int kPhoneTabOrder[] = {
    DialerId::kCall, DialerId::kHangUp, DialerId::kTransfer, DialerId::kVoiceMailTransfer,
    DialerId::kPark, DialerId::kDnd,    DialerId::kDialPad,  DialerId::kConnection};

class OperatorKeys : public WholeProgram {
protected:
    // Signed in, online, the main window active and the phone pane holding the keyboard.
    void StartAtThePhone(const json& scenario = json::object()) {
        StartExchange(scenario);
        StartConsole({"201", "202"});
        SignIn();
        OwnPresence("Online");
        ASSERT_TRUE(ProcessUntil([&] { return !DialerButton(DialerId::kDnd).IsDisabled(); }));
        Frame().activateWindow();
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
        Dialer().setFocus();
        ASSERT_TRUE(Dialer().IsActive());
    }
    CAddressTextBox& Box() const { return *Dialer().findChild<CAddressTextBox*>("dialerAddress"); }
    std::string Status() const {
        return Dialer().findChild<CLabel*>("dialerStatus")->Text().toStdString();
    }
    // A key as the operator presses it: to whatever holds the keyboard now.
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "nothing holds the keyboard";
        QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
    }
    static void TypeDigits(const std::string& digits) {
        for (char digit : digits) {
            QTest::keyClick(QApplication::focusWidget(), digit);
        }
    }
    // A call to Ann, dialled with Enter, talking.
    void CallAnn() {
        TypeDigits("201");
        Press(Qt::Key_Return);
        PlacedCall("tel:201");
        ASSERT_TRUE(ProcessUntil([&] {
            return Status() == "Call established" &&
                   !DialerButton(DialerId::kTransfer).IsDisabled();
        })) << Status();
    }
    // Ann hangs up: the exchange reports her leg closed.
    void AnnHangsUp() {
        const std::optional<RecordedDocument> placed = Placement("tel:201");
        ASSERT_TRUE(placed.has_value());
        SendOptions options;
        options.link = placed->link;
        ASSERT_TRUE(exchange.Notify(kCallService + "callstatechanged",
                                    json::array({placed->id, 3, 0}), options));
    }
    // The open panes in the order the pane keys go through them: column by column from the
    // left, each from the top.
    std::vector<CConsoleWndBase*> PanesInOrder() const {
        std::vector<CConsoleWndBase*> open;
        for (CConsoleWndBase* pane : Frame().Client().Panes()) {
            if (pane->isVisible()) {
                open.push_back(pane);
            }
        }
        std::sort(open.begin(), open.end(), [](const CConsoleWndBase* a, const CConsoleWndBase* b) {
            return a->x() != b->x() ? a->x() < b->x() : a->y() < b->y();
        });
        return open;
    }
    // Rests the pointer on the button until its tip shows.
    void RestOn(CHalyxButton& button) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button.mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(&button, &enter);
        button.OnTimer(CHalyxButton::kTipShowTimer);
        ASSERT_TRUE(ProcessUntil([] { return ShownTipWindow() != nullptr; }));
        // The tip's own set-up runs from the loop right after it shows.
        QCoreApplication::sendPostedEvents();
    }
    // A click at a screen point as the desktop delivers it: to the topmost window there that
    // takes input (tips above tool windows above the main window), and in it to the control
    // under the point.
    static void ClickAsTheDesktopDoes(const QPoint& global) {
        QWidget* window = nullptr;
        int rank = -1;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            const QWindow* handle = top->windowHandle();
            if (!top->isVisible() || !top->geometry().contains(global) ||
                (handle != nullptr && handle->flags().testFlag(Qt::WindowTransparentForInput))) {
                continue;
            }
            const Qt::WindowType type = top->windowType();
            const int topRank =
                type == Qt::ToolTip ? 2 : (type == Qt::Tool || type == Qt::Popup ? 1 : 0);
            if (topRank > rank) {
                window = top;
                rank = topRank;
            }
        }
        ASSERT_NE(window, nullptr) << "no window there";
        QWidget* target = window->childAt(window->mapFromGlobal(global));
        if (target == nullptr) {
            target = window;
        }
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
    }
};

TEST_F(OperatorKeys, TabGoesRoundThePhonePaneAndMarksTheButtonWithTheFocus) {
    StartAtThePhone();
    std::vector<CHalyxButton*> stops;
    for (int id : kPhoneTabOrder) {
        CHalyxButton& button = DialerButton(id);
        if (button.isVisible() && !button.IsDisabled()) {
            stops.push_back(&button);
        }
    }
    // Idle and online: calling, do-not-disturb, the dial pad and the link can be used.
    ASSERT_EQ(stops.size(), 4u);

    for (const char* way : {"forward", "backward"}) {
        SCOPED_TRACE(way);
        const bool forward = std::string(way) == "forward";
        Dialer().setFocus();
        for (size_t step = 0; step < 2 * stops.size(); ++step) {
            Press(forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
            const size_t at = step % stops.size();
            CHalyxButton* expected = forward ? stops[at] : stops[stops.size() - 1 - at];
            ASSERT_EQ(QApplication::focusWidget(), expected)
                << "step " << step << ": the keyboard went to "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                : QString("nothing"))
                       .toStdString();
            // The owner-drawn face shows which button has the keyboard.
            const QRgb mark =
                expected->palette().color(QPalette::Active, QPalette::Highlight).rgb();
            const QPoint edge(0, expected->height() / 2);
            EXPECT_EQ(expected->grab().toImage().pixel(edge), mark);
            for (CHalyxButton* other : stops) {
                if (other != expected) {
                    EXPECT_NE(other->grab().toImage().pixel(edge), mark);
                }
            }
        }
    }

    // With a number being typed, the number is where Tab comes round to.
    Dialer().setFocus();
    TypeDigits("2");
    ASSERT_EQ(QApplication::focusWidget(), Box().Inner());
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &DialerButton(DialerId::kCall));
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Box().Inner());
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &DialerButton(DialerId::kConnection));
    EXPECT_EQ(Box().Text(), "2") << "Tab typed nothing into the number";
    EXPECT_FALSE(Messenger().IsActive());
}

TEST_F(OperatorKeys, SpaceAndEnterPressTheButtonWithTheFocusAndTheOtherKeysStayThePanes) {
    StartAtThePhone();
    CHalyxButton& pad = DialerButton(DialerId::kDialPad);
    pad.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &pad);
    Press(Qt::Key_Return);
    ASSERT_TRUE(ProcessUntil([&] { return Dialer().DialPad() && Dialer().DialPad()->isVisible(); }))
        << "Enter did not press the button";
    Press(Qt::Key_Space);
    EXPECT_TRUE(ProcessUntil([&] { return !Dialer().DialPad()->isVisible(); }));

    // A digit typed on a button starts a number, and Escape cancels it, as in the pane.
    TypeDigits("20");
    ASSERT_TRUE(Box().isVisible());
    EXPECT_EQ(Box().Text(), "20");
    EXPECT_EQ(Status(), "Enter phone number");
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Box().isVisible());
    EXPECT_EQ(Status(), "Status: Online");
}

TEST_F(OperatorKeys, FunctionKeysCallTransferAndHangUpFromAnywhereInTheWindow) {
    StartAtThePhone(LegsAsTheExchangeRunsThem());
    // The number is typed in the phone pane; the call key works while the operator writes a
    // message.
    TypeDigits("201");
    auto* message = Messenger().findChild<CAddressTextBox*>("messengerMessage");
    ASSERT_NE(message, nullptr);
    message->Inner()->setFocus();
    QTest::keyClicks(message->Inner(), "hi");
    Press(Qt::Key_F2);
    PlacedCall("tel:201");
    ASSERT_TRUE(ProcessUntil([&] {
        return Status() == "Call established" && !DialerButton(DialerId::kTransfer).IsDisabled();
    })) << Status();
    EXPECT_EQ(message->Text(), "hi") << "the key typed nothing into the message";

    // The transfer key asks for the target; Escape in the number gives the call back.
    Press(Qt::Key_F4);
    ASSERT_TRUE(ProcessUntil([&] { return Status() == "Enter phone number"; })) << Status();
    ASSERT_EQ(QApplication::focusWidget(), Box().Inner());
    Press(Qt::Key_Escape);
    Dialer().DialerTimers().Kill(DialerCore::kTimerTransfer);
    Dialer().OnDialerTimer(DialerCore::kTimerTransfer);
    EXPECT_EQ(Status(), "Call established");

    // The hang-up key ends it.
    message->Inner()->setFocus();
    Press(Qt::Key_F3);
    EXPECT_TRUE(ProcessUntil([&] { return CallCount() == 0; })) << Status();
}

TEST_F(OperatorKeys, FunctionKeysSwitchDoNotDisturbAndPark) {
    StartAtThePhone(LegsAsTheExchangeRunsThem());
    int since = exchange.NextIndex();
    Press(Qt::Key_F8);
    auto dnd = WaitDocument({{"method", "onlinestatusupdate"}}, since);
    ASSERT_TRUE(dnd.has_value()) << "the DND key asked nothing";
    EXPECT_EQ(dnd->params.back(), "DND");

    CallAnn();
    since = exchange.NextIndex();
    Press(Qt::Key_F5);
    // The park key dials the park code from a slot of its own, named as the key is named.
    EXPECT_TRUE(WaitDocument({{"method", "createcall"}}, since).has_value())
        << "the park key placed nothing";
    EXPECT_TRUE(ProcessUntil(
        [&] { return Dialer().findChild<CLabel*>("dialerNumber")->Text() == "Call Park"; }));
}

TEST_F(OperatorKeys, EveryButtonsTipNamesItsKey) {
    StartAtThePhone();
    struct Row {
        int id;
        const char* key;  // empty: none
    };
    const Row rows[] = {{DialerId::kCall, "F2"},
                        {DialerId::kHangUp, "F3"},
                        {DialerId::kTransfer, "F4"},
                        {DialerId::kPark, "F5"},
                        {DialerId::kVoiceMailTransfer, "F7"},
                        {DialerId::kDnd, "F8"},
                        {DialerId::kDialPad, "F9"},
                        {DialerId::kConnection, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const CHalyxButton& button = DialerButton(row.id);
        const QString tip = button.TipMarkup();
        if (*row.key != '\0') {
            EXPECT_TRUE(tip.contains(QStringLiteral("(%1)").arg(row.key))) << tip.toStdString();
        } else {
            EXPECT_FALSE(tip.contains('(')) << tip.toStdString();
        }
    }
}

TEST_F(OperatorKeys, PaneKeysMoveTheKeyboardFromPaneToPaneAndComeRound) {
    StartAtThePhone();
    const std::vector<CConsoleWndBase*> panes = PanesInOrder();
    ASSERT_GE(panes.size(), 3u);
    const auto phone = std::find(panes.begin(), panes.end(), &Dialer()) - panes.begin();
    struct Row {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int step;
    };
    const Row rows[] = {
        {"F6", Qt::Key_F6, Qt::NoModifier, 1},
        {"Shift+F6", Qt::Key_F6, Qt::ShiftModifier, -1},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1}};
    const auto count = static_cast<std::ptrdiff_t>(panes.size());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Dialer().setFocus();
        for (std::ptrdiff_t i = 1; i <= count; ++i) {
            Press(row.key, row.modifiers);
            CConsoleWndBase* expected =
                panes[static_cast<size_t>(((phone + row.step * i) % count + count) % count)];
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus == expected || expected->isAncestorOf(focus))
                << "press " << i << ": " << expected->Title().toStdString()
                << " does not hold the keyboard";
            EXPECT_TRUE(expected->IsActive());
            for (CConsoleWndBase* other : panes) {
                if (other != expected) {
                    EXPECT_FALSE(other->IsActive()) << other->Title().toStdString();
                }
            }
        }
    }

    // From inside a message being written, Ctrl+Tab moves on and types no tab.
    auto* message = Messenger().findChild<CAddressTextBox*>("messengerMessage");
    message->Inner()->setFocus();
    QTest::keyClicks(message->Inner(), "hi");
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(message->Inner()->hasFocus());
    EXPECT_EQ(message->Text(), "hi");
}

// F10 opens the caption's menu, whose arrows and Enter work it: its first item, Hide, minimises a
// console that has no tray to hide in.
TEST_F(OperatorKeys, F10OpensTheCaptionMenuForTheArrowsAndEnter) {
    StartAtThePhone();
    QString chosen;
    bool looked = false;
    QTimer::singleShot(0, &Frame(), [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QTest::keyClick(menu, Qt::Key_Down);
            if (menu->activeAction() != nullptr) {
                chosen = menu->activeAction()->text();
            }
            QTest::keyClick(menu, Qt::Key_Return);
        }
        looked = true;
    });
    Press(Qt::Key_F10);
    ASSERT_TRUE(ProcessUntil([&] { return looked; }));
    EXPECT_EQ(chosen.toStdString(), "Hide") << "no menu opened, or it opened elsewhere";
    EXPECT_TRUE(ProcessUntil([&] { return Frame().isMinimized(); }));
}

TEST_F(OperatorKeys, ANumberHandedToThePhonePaneIsDialledByEnter) {
    StartAtThePhone(LegsAsTheExchangeRunsThem());
    // A double-click on a number in a list (speed dial, contacts, history) hands it to the phone
    // pane and then to the messenger, as every list does.
    History().setFocus();
    HandOverNumber(Frame().Handle(), "201");
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::focusWidget() == Box().Inner(); }))
        << "the keyboard is in "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                        : QString("nothing"))
               .toStdString();
    EXPECT_EQ(Box().Text(), "201");
    EXPECT_TRUE(Dialer().IsActive());
    EXPECT_EQ(Messenger().findChild<CAddressTextBox*>("messengerAddress")->Text(), "201")
        << "the messenger has the number too";
    Press(Qt::Key_Return);
    PlacedCall("tel:201");
}

TEST_F(OperatorKeys, TheCallTipOverTheHangUpButtonLetsTheClickThrough) {
    StartAtThePhone(LegsAsTheExchangeRunsThem());
    CallAnn();
    ASSERT_FALSE(DialerButton(DialerId::kHangUp).IsDisabled());

    RestOn(DialerButton(DialerId::kCall));
    const QLabel* tip = ShownTipWindow();
    ASSERT_NE(tip, nullptr);
    CHalyxButton& hangUp = DialerButton(DialerId::kHangUp);
    const QRect hangUpOnScreen(hangUp.mapToGlobal(QPoint(0, 0)), hangUp.size());
    const QRect covered = tip->geometry() & hangUpOnScreen;
    ASSERT_FALSE(covered.isEmpty()) << "the tip does not lie over the hang-up button";
    ClickAsTheDesktopDoes(covered.center());
    EXPECT_TRUE(ProcessUntil([&] { return CallCount() == 0; }))
        << "the first click on hang-up did not end the call";
}

TEST_F(OperatorKeys, TheTransferTipGoesWhenItsButtonGoesGrey) {
    StartAtThePhone(LegsAsTheExchangeRunsThem());
    CallAnn();
    CHalyxButton& transfer = DialerButton(DialerId::kTransfer);
    RestOn(transfer);
    AnnHangsUp();
    ASSERT_TRUE(ProcessUntil([&] { return transfer.IsDisabled(); }));
    EXPECT_EQ(ShownTipWindow(), nullptr) << "the grey button's tip stayed";
}

}  // namespace
