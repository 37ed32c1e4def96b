// The console at the keyboard, as an operator works it: Tab goes round the phone pane's buttons,
// function keys press them from anywhere in the window, F6 and Ctrl+Tab move between the panes,
// and a number handed to the phone pane is dialled by Enter. And the tips the pointer brings up
// never take a click meant for the controls around them.
#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "alerts/CIncomingAlertWnd.h"
#include "alerts/OpenAlertList.h"
#include "calls/CCallManager.h"
#include "calls/CallStatusText.h"
#include "calls/CallTable.h"
#include "cards/CCardContainerWnd.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "cards/CardMenus.h"
#include "contacts/CHalyxContact.h"
#include "controls/CHalyxButton.h"
#include "controls/CHalyxCustomEdit.h"
#include "controls/CLabel.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CDialPadWnd.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "dialer/DialerCore.h"
#include "frame/CConsoleWndBase.h"
#include "frame/CMainFrame.h"
#include "frame/FrameClientArea.h"
#include "frame/FrameMenus.h"
#include "keys/ConsoleKeys.h"
#include "keys/KeyListDialog.h"
#include "lists/CCallHistoryList.h"
#include "lists/CFilteredMsgHistoryList.h"
#include "lists/CHalyxContactsList.h"
#include "lists/CHalyxContactsTreeCtrl.h"
#include "lists/CVoiceMailList.h"
#include "lists/NumberHandOver.h"
#include "paneids/PaneKind.h"
#include "panes/CHalyxContactsWnd.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxMessengerWnd.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "resources/Resources.h"
#include "support/qt/ShownAlerts.h"
#include "support/qt/SpokenNotices.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

using nlohmann::json;

// Where Tab goes round the phone pane: the number, the call and hang-up buttons beside it, the
// bottom row from left to right, the dial pad, the connection button.
constexpr int kPhoneTabOrder[] = {
    DialerId::kCall, DialerId::kHangUp, DialerId::kTransfer, DialerId::kVoiceMailTransfer,
    DialerId::kPark, DialerId::kDnd,    DialerId::kDialPad,  DialerId::kConnection};

// What a menu draws of an entry: its words, then after a tab the key drawn beside them.
struct MenuDrawing : QMenu {
    static QString Drawn(const QMenu& menu, const QAction* action) {
        void (QMenu::*init)(QStyleOptionMenuItem*, const QAction*) const =
            &MenuDrawing::initStyleOption;
        QStyleOptionMenuItem option;
        (menu.*init)(&option, action);
        return option.text;
    }
};

class OperatorKeys : public WholeProgram {
protected:
    // Signed in, online, the main window active and the phone pane holding the keyboard.
    void StartAtThePhone(const json& scenario = json::object(),
                         const std::vector<std::string>& extensions = {"201", "202"},
                         const std::map<std::string, int>& types = {}) {
        StartExchange(scenario);
        StartConsole(extensions);
        SignIn(types);
        OwnPresence("Online");
        ASSERT_TRUE(ProcessUntil([&] { return !DialerButton(DialerId::kDnd).IsDisabled(); }));
        Frame().activateWindow();
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
        Dialer().setFocus();
        ASSERT_TRUE(Dialer().IsActive());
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
    // The open panes and the card area in the order the pane keys go through them: column by
    // column from the left, each from the top.
    std::vector<QWidget*> PanesInOrder() const {
        std::vector<QWidget*> open;
        for (CConsoleWndBase* pane : Frame().Client().Panes()) {
            if (pane->isVisible()) {
                open.push_back(pane);
            }
        }
        open.push_back(&WatchView());
        std::stable_sort(open.begin(), open.end(), [](const QWidget* a, const QWidget* b) {
            return a->x() != b->x() ? a->x() < b->x() : a->y() < b->y();
        });
        return open;
    }
    static std::string FocusName() {
        const QWidget* focus = QApplication::focusWidget();
        return focus != nullptr ? focus->metaObject()->className() + std::string(" ") +
                                      focus->objectName().toStdString()
                                : "nothing";
    }
    // F6 until the keyboard is in the area (a pane or the cards); false when it never gets there.
    bool PaneKeysTo(const std::function<bool(QWidget*)>& arrived) {
        for (size_t press = 0; press <= Frame().Client().Panes().size() + 1; ++press) {
            if (QApplication::focusWidget() == nullptr) {
                // A window that came and went (a call's pop-up, a question) can leave no window
                // active on the offscreen platform, where no window manager gives the operator's
                // window back: the operator's keys go to the console's window, so it is made
                // active again.
                Frame().activateWindow();
                if (!ProcessUntil([] { return QApplication::focusWidget() != nullptr; })) {
                    return false;
                }
            }
            if (arrived(QApplication::focusWidget())) {
                return true;
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        }
        return false;
    }
    bool PaneKeysTo(QWidget& pane) {
        return PaneKeysTo([&pane](QWidget* focus) { return pane.isAncestorOf(focus); });
    }
    CHalyxCard* Card(const std::string& number) const {
        WatchedPhone* phone = Phone(number);
        return phone != nullptr ? WatchView().List().FindCard(*phone) : nullptr;
    }
    // A watched extension's call with partner in that dialog state (1 ringing, 4 talking).
    void ReportCall(const std::string& extension, const std::string& partner, int state) {
        const std::optional<RecordedDocument> dialogs = WaitSubscription(3, extension);
        ASSERT_TRUE(dialogs.has_value());
        const json entry = {
            {"CallID", "50" + extension},
            {"CallType", 0},
            {"DlgState", state},
            {"Dir", 0},
            {"CallState", 1},
            {"Dur", 0},
            {"Remote", "\"Caller " + partner + "\" <sip:" + partner + "@127.0.0.1>"},
            {"Local", "sip:" + extension + "@127.0.0.1"}};
        SendOptions onItsLink;
        onItsLink.link = dialogs->link;
        ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived",
                                    json::array({dialogs->id, json::array({entry})}), onItsLink));
        ASSERT_TRUE(ProcessUntil([&] { return Phone(extension)->callCount > 0; }));
    }
    // The texts of the menu the key opens on the focused widget; the menu is then worked with
    // the keys given (Escape closes it unchosen).
    std::vector<std::string> MenuOfKey(int key, Qt::KeyboardModifiers modifiers,
                                       const std::vector<int>& thenKeys) {
        std::vector<std::string> texts;
        bool looked = false;
        QTimer::singleShot(0, &Frame(), [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (const QAction* action : menu->actions()) {
                    texts.push_back(action->text().section(QLatin1Char('\t'), 0, 0).toStdString());
                }
                for (int then : thenKeys) {
                    QTest::keyClick(menu, static_cast<Qt::Key>(then));
                }
            }
            looked = true;
        });
        QWidget* focus = QApplication::focusWidget();
        Press(key, modifiers);
        EXPECT_TRUE(ProcessUntil([&] { return looked; }));
        // The offscreen desktop gives the window back no activation when a menu closes.
        Frame().activateWindow();
        EXPECT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
        if (focus != nullptr) {
            focus->setFocus(Qt::OtherFocusReason);
        }
        return texts;
    }
    // The operator's telephone, once answered, is handed on to the watched destination.
    bool Reached(const std::string& destination) {
        return ProcessUntil([&] {
            for (const RecordedDocument& transfer :
                 exchange.Documents({{"method", "transfercall"}})) {
                if (transfer.params.size() > 1 && transfer.params[1] == destination) {
                    return true;
                }
            }
            return false;
        });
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
    ASSERT_TRUE(ProcessUntil([&] {
        return Status() == "Transfer: enter the number to transfer to";
    })) << Status();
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

// The call key on an empty number offers the last one again, selected: the key once more dials
// it, and digits typed replace it (they once ran on from it, and "224" then "203" dialled
// "224203").
TEST_F(OperatorKeys, TheCallKeyOnAnEmptyNumberOffersTheLastOneAndDigitsTypedReplaceIt) {
    StartAtThePhone(LegsAsTheExchangeRunsThem());
    const auto endTheCall = [&] {
        Press(Qt::Key_F3);
        ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0; })) << Status();
    };
    const auto offered = [&] {
        Press(Qt::Key_F2);
        ASSERT_TRUE(ProcessUntil([&] { return Box().isVisible(); }))
            << Status() << " [" << Box().Text().toStdString() << "]";
        EXPECT_EQ(Box().Text(), "201");
        EXPECT_EQ(QApplication::focusWidget(), Box().Inner());
        EXPECT_EQ(Box().Inner()->textCursor().selectedText(), "201");
    };
    CallAnn();
    endTheCall();

    int since = exchange.NextIndex();
    offered();
    Press(Qt::Key_F2);
    ASSERT_TRUE(Placement("tel:201", since).has_value()) << "the key pressed again dialled nothing";
    ASSERT_TRUE(ProcessUntil([&] { return Status() == "Call established"; })) << Status();
    endTheCall();

    since = exchange.NextIndex();
    offered();
    TypeDigits("203");
    EXPECT_EQ(Box().Text(), "203");
    Press(Qt::Key_F2);
    EXPECT_TRUE(Placement("tel:203", since).has_value());
}

// F12 holds the call the phone pane shows and takes it back, wherever the keyboard is: the call
// keeps its slot, which says it is held, a reader hears it, and the exchange is asked to hold the
// party and then to let it go before the two are joined again.
TEST_F(OperatorKeys, F12HoldsTheCallAndTakesItBack) {
    json scenario = LegsAsTheExchangeRunsThem();
    scenario["rules"].push_back(
        {{"method", "holdcall"},
         {"action", "answer"},
         {"then", json::array({{{"method", kCallService + "callheld"},
                                {"params", json::array({"$id", "$p2", true})}}})}});
    StartAtThePhone(scenario);
    SpokenNotices notices;
    CallAnn();
    const std::string ann = PlacedCall("tel:201");
    const std::string local = PlacedCall("pbx:200");
    const auto joined = [&](const std::string& leg) {
        CallLock record(Frame().CallManager()->FindCallRecord(std::stoull(leg)));
        return record && record->state == LegState::Joined;
    };
    // The pane shows the call established once the operator's leg is joined; the party's follows.
    ASSERT_TRUE(ProcessUntil([&] { return joined(local) && joined(ann); }));
    const DialerCore& core = Dialer().Core();
    const int slot = core.GetActiveGuiID();
    const auto heard = [&](StringId id) {
        const QString text = Resources::String(id);
        return std::any_of(notices.said.begin(), notices.said.end(), [&](const QString& notice) {
            return notice.startsWith(text) && notice.contains("201");
        });
    };
    const auto asked = [&](int since) -> std::optional<RecordedDocument> {
        return WaitDocument({{"method", "holdcall"}}, since);
    };

    // The keyboard is in the cards.
    WatchView().setFocus(Qt::OtherFocusReason);
    int since = exchange.NextIndex();
    Press(Qt::Key_F12);
    std::optional<RecordedDocument> hold = asked(since);
    ASSERT_TRUE(hold.has_value()) << "the hold key asked nothing";
    EXPECT_EQ(hold->id, ann);
    EXPECT_EQ(hold->params.at(1), true);
    const std::string onHold = Resources::String(StringId::kOnHold).toStdString();
    ASSERT_TRUE(ProcessUntil([&] { return Status() == onHold; })) << Status();
    EXPECT_EQ(core.GetActiveGuiID(), slot);
    EXPECT_EQ(core.Slot(slot).statusText, onHold);
    EXPECT_EQ(core.Slot(slot).number, "201");
    EXPECT_EQ(CallCount(), 2u) << "both legs stay while the party waits";
    EXPECT_TRUE(DialerButton(DialerId::kTransfer).IsDisabled()) << "a held call is not transferred";
    EXPECT_TRUE(ProcessUntil([&] { return heard(StringId::kOnHold); }));

    // Taken back: the exchange lets the party go and the two are joined again in the same slot.
    since = exchange.NextIndex();
    Press(Qt::Key_F12);
    std::optional<RecordedDocument> release = asked(since);
    ASSERT_TRUE(release.has_value()) << "the hold key did not take the call back";
    EXPECT_EQ(release->id, ann);
    EXPECT_EQ(release->params.at(1), false);
    std::optional<RecordedDocument> join = WaitDocument({{"method", "joincalls"}}, since);
    ASSERT_TRUE(join.has_value()) << "the party was not joined again";
    EXPECT_EQ(join->params, json::array({local, ann}));
    ASSERT_TRUE(ProcessUntil([&] { return Status() == "Call established"; })) << Status();
    EXPECT_EQ(core.GetActiveGuiID(), slot);
    EXPECT_TRUE(heard(StringId::kTakenBack));
    ASSERT_TRUE(ProcessUntil([&] { return joined(local) && joined(ann); }));

    // Held again, a held call still ends with the hang-up key.
    since = exchange.NextIndex();
    Press(Qt::Key_F12);
    ASSERT_TRUE(asked(since).has_value());
    ASSERT_TRUE(ProcessUntil([&] { return Status() == onHold; })) << Status();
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
    const std::vector<QWidget*> panes = PanesInOrder();
    ASSERT_GE(panes.size(), 4u);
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
            QWidget* expected =
                panes[static_cast<size_t>(((phone + row.step * i) % count + count) % count)];
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus == expected || expected->isAncestorOf(focus))
                << "press " << i << ": " << expected->accessibleName().toStdString()
                << " does not hold the keyboard";
            // The active look is where the keyboard is: on that pane alone, on none while the
            // cards hold it.
            auto* pane = qobject_cast<CConsoleWndBase*>(expected);
            EXPECT_TRUE(pane == nullptr || pane->IsActive());
            for (QWidget* area : panes) {
                auto* other = qobject_cast<CConsoleWndBase*>(area);
                if (other != nullptr && other != expected) {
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

// A reader names the pane the keyboard comes into: each pane is a group named by its title, the
// nearest group around whatever control inside the pane takes the keyboard (the messenger's and
// the directory's first controls are text boxes with names of their own).
TEST_F(OperatorKeys, APaneTheKeyboardComesIntoIsTheNamedGroupAroundIt) {
    StartAtThePhone();
    const auto groupAround = [](QWidget* focus) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(focus);
        while (face != nullptr && face->role() != QAccessible::Grouping) {
            face = face->parent();
        }
        return face;
    };
    std::set<QString> heard;
    for (const bool directory : {false, true}) {
        if (directory) {
            // Room for the directory in the small offscreen screen.
            Frame().ShowPane(kPaneVoicemail, false);
            Frame().ShowPane(kPaneHistory, false);
            Frame().ShowPane(kPaneLdap, true);
        }
        for (QWidget* area : PanesInOrder()) {
            auto* pane = qobject_cast<CConsoleWndBase*>(area);
            if (pane == nullptr) {
                continue;
            }
            SCOPED_TRACE(pane->Title().toStdString());
            ASSERT_TRUE(PaneKeysTo(*pane)) << FocusName();
            QAccessibleInterface* group = groupAround(QApplication::focusWidget());
            ASSERT_NE(group, nullptr) << FocusName();
            EXPECT_EQ(group->object(), pane);
            EXPECT_EQ(group->text(QAccessible::Name), pane->Title());
            heard.insert(group->text(QAccessible::Name));
        }
    }
    for (const int kind : {kPanePhone, kPaneHistory, kPaneSendIm, kPaneVoicemail, kPaneLdap}) {
        EXPECT_EQ(heard.count(QString::fromStdString(PaneTitle(kind))), 1u) << PaneTitle(kind);
    }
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
                chosen = menu->activeAction()->text().section(QLatin1Char('\t'), 0, 0);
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

// The messenger at the keyboard: Tab goes round whom to, the pad, the text, Send and the two
// lists without typing a tab; Return starts a new line of the message, Ctrl+Return sends it.
TEST_F(OperatorKeys, CtrlReturnSendsTheMessageAndTabGoesRoundTheMessenger) {
    StartAtThePhone();
    auto* address = Messenger().findChild<CAddressTextBox*>("messengerAddress");
    auto* message = Messenger().findChild<CAddressTextBox*>("messengerMessage");
    auto* send = Messenger().findChild<CHalyxButton*>("messengerSend");
    auto* pad = Messenger().findChild<CHalyxButton*>("messengerDialPad");
    ASSERT_TRUE(address != nullptr && message != nullptr && send != nullptr && pad != nullptr);
    address->Inner()->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(address->Inner(), "201");
    // The conversation with 201 opens beside the text.
    ASSERT_TRUE(ProcessUntil([&] {
        return Messenger().ListSlideQueue().empty() && Messenger().PartyList()->isVisible();
    }));
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), pad) << FocusName();
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), message->Inner()) << FocusName();
    QTest::keyClicks(message->Inner(), "hi");
    Press(Qt::Key_Return);
    QTest::keyClicks(message->Inner(), "there");
    EXPECT_EQ(message->Text().toStdString(), "hi\nthere");

    // All the messages follow the conversation where the pane is tall enough to show them.
    std::vector<QWidget*> ring = {
        send, Messenger().PartyList(), Messenger().MessageList(), address->Inner(),
        pad,  message->Inner()};
    if (!Messenger().MessageList()->isVisible()) {
        ring.erase(ring.begin() + 2);
    }
    for (size_t step = 0; step < ring.size(); ++step) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), ring[step]) << "Tab " << step << ": " << FocusName();
    }
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), pad) << FocusName();
    EXPECT_EQ(message->Text().toStdString(), "hi\nthere") << "Tab typed into the message";
    EXPECT_EQ(address->Text().toStdString(), "201");

    const int since = exchange.NextIndex();
    message->Inner()->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Return, Qt::ControlModifier);
    const std::optional<RecordedDocument> sent = WaitDocument({{"method", "sendim"}}, since);
    ASSERT_TRUE(sent.has_value()) << "Ctrl+Return sent nothing";
    EXPECT_NE(sent->params.dump().find("hi\\r\\nthere"), std::string::npos) << sent->params.dump();
    EXPECT_TRUE(message->Text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), message->Inner()) << FocusName();
}

// The lists at the keyboard: the pane keys reach each list, which shows its first row; the
// arrows move the selection and stop at the ends; Return calls back, plays or opens the
// conversation, and Delete deletes with the question the delete cell asks.
TEST_F(OperatorKeys, ListsMoveByArrowsAndActOnReturnAndDelete) {
    StartAtThePhone(LegsAsTheExchangeRunsThem());
    ReportCallRecord("201", 1);
    ReportCallRecord("201", 2);
    CCallHistoryList& calls = *History().List();
    ASSERT_TRUE(ProcessUntil([&] { return calls.Rows().size() == 2; }));
    ASSERT_TRUE(PaneKeysTo(History()));
    ASSERT_EQ(QApplication::focusWidget(), &calls) << FocusName();
    const int64_t first = calls.Rows()[0].id;
    const int64_t second = calls.Rows()[1].id;
    struct Step {
        int key;
        int64_t selected;
    };
    const Step steps[] = {{0, first},           {Qt::Key_Down, second}, {Qt::Key_Down, second},
                          {Qt::Key_Up, first},  {Qt::Key_Up, first},    {Qt::Key_End, second},
                          {Qt::Key_Home, first}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        if (step.key != 0) {
            Press(step.key);
        }
        EXPECT_EQ(calls.Selected(), std::optional<int64_t>(step.selected));
    }
    Press(Qt::Key_Return);
    EXPECT_TRUE(Placement("tel:201").has_value()) << "Return did not call the party back";
    // The call runs its course before the keys go on, so that the phone pane's changes do not
    // meet the next F6 presses half-way.
    ASSERT_TRUE(ProcessUntil([&] { return Status() == "Call established"; })) << Status();

    // Voice mail: Return plays (downloads first), Delete asks first.
    CVoiceMailList& mail = ListOneVoiceMessage();
    std::vector<std::string> asked;
    mail.SetDialogs(
        [&asked](const std::string& question) {
            asked.push_back(question);
            return true;
        },
        [](const std::string&) {});
    ASSERT_TRUE(PaneKeysTo(VoiceMail()));
    ASSERT_EQ(QApplication::focusWidget(), &mail) << FocusName();
    EXPECT_EQ(mail.Selected(), std::optional<int64_t>(7));
    Press(Qt::Key_Delete);
    mail.Timers().Kill(CVoiceMailList::kTimerConfirm);
    mail.OnTimer(CVoiceMailList::kTimerConfirm);
    ASSERT_EQ(asked.size(), 1u) << "Delete did not ask";
    EXPECT_TRUE(WaitDocument({{"method", "deletevmlist"}}).has_value());
    ListOneVoiceMessage();
    mail.setFocus(Qt::TabFocusReason);
    const int since = exchange.NextIndex();
    Press(Qt::Key_Return);
    EXPECT_TRUE(WaitDocument({{"method", "getvoicemailsize"}}, since).has_value())
        << "Return did not play the message";

    // A message from 201: Return in all the messages opens the conversation with 201.
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value());
    SendOptions onTheConsolesLink;  // not a download's
    onTheConsolesLink.link = records->link;
    ASSERT_TRUE(exchange.Notify(kCallService + "imarrived", ArrivedIm("201", "hello", "6001"),
                                onTheConsolesLink));
    CHalyxHistoryList& all = *Messenger().MessageList();
    ASSERT_TRUE(ProcessUntil([&] { return all.Rows().size() == 1; }));
    all.setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Return);
    auto* address = Messenger().findChild<CAddressTextBox*>("messengerAddress");
    EXPECT_EQ(address->Text().toStdString(), "201");
    CFilteredMsgHistoryList& party = *Messenger().PartyList();
    EXPECT_TRUE(ProcessUntil([&] {
        return Messenger().ListSlideQueue().empty() && party.isVisible() &&
               party.Rows().size() == 1;
    })) << "Return opened no conversation";
}

// The cards at the keyboard: the pane keys reach them, the arrows go along the grid, Enter does
// what a double-click does (here: picks up a parked call).
TEST_F(OperatorKeys, ArrowsGoAlongTheCardsAndEnterDoesTheCardsAction) {
    StartAtThePhone(LegsAsTheExchangeRunsThem(), {"201", "202", "229"}, {{"229", kExtCallPark}});
    ReportCall("229", "204", 4);
    ASSERT_TRUE(PaneKeysTo([](QWidget* focus) { return qobject_cast<CHalyxCard*>(focus); }))
        << "the pane keys never reach the cards";
    ASSERT_EQ(QApplication::focusWidget(), Card("200")) << FocusName();
    struct Step {
        int key;
        const char* card;
    };
    const Step steps[] = {{Qt::Key_Left, "200"}, {Qt::Key_Right, "201"},  {Qt::Key_Right, "202"},
                          {Qt::Key_End, "229"},  {Qt::Key_Right, "229"},  {Qt::Key_Home, "200"},
                          {Qt::Key_Tab, "201"},  {Qt::Key_Backtab, "200"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.card);
        Press(step.key, step.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), Card(step.card)) << FocusName();
    }
    // Down goes a row down the grid, or to the last card from above a short last row.
    const int columns = WatchView().List().Grid().columns;
    Press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(),
              WatchView().List().Cards()[static_cast<size_t>(std::min(columns, 3))].get())
        << FocusName();

    Card("229")->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Return);
    EXPECT_TRUE(Reached("pbx:229")) << "Enter did not pick the parked call up";
}

std::string QDebugText(const QRect& rect) {
    return std::to_string(rect.left()) + "," + std::to_string(rect.top()) + " " +
           std::to_string(rect.width()) + "x" + std::to_string(rect.height());
}

// With more cards than the view shows, the keys that move along the cards bring the card they
// reach into view, scrolling the cards as far as they must.
TEST_F(OperatorKeys, TheCardTheKeysReachIsScrolledIntoView) {
    StartAtThePhone(json::object(), Extensions(201, 240));
    CCardListCtrl& list = WatchView().List();
    ASSERT_TRUE(ProcessUntil([&] { return WatchView().Container().Bar().isVisible(); }))
        << "the cards fit in the view";
    ASSERT_TRUE(PaneKeysTo([](QWidget* focus) { return qobject_cast<CHalyxCard*>(focus); }));
    const auto inView = [&list](const QWidget* card) {
        // The offscreen frame's card column may be narrower than a card: what counts is that
        // it stands between the view's top and bottom.
        return card != nullptr && card->isVisible() && card->geometry().top() >= 0 &&
               card->geometry().bottom() < list.height();
    };
    const auto& cards = list.Cards();
    const int rows = (static_cast<int>(cards.size()) + list.Grid().columns - 1) /
                     std::max(1, list.Grid().columns);
    struct Step {
        int key;
        // The card the focus reaches; -1: any other.
        int card;
    };
    const int last = static_cast<int>(cards.size()) - 1;
    const Step steps[] = {{Qt::Key_End, last},    {Qt::Key_Home, 0},   {Qt::Key_PageDown, -1},
                          {Qt::Key_PageDown, -1}, {Qt::Key_End, last}, {Qt::Key_PageUp, -1},
                          {Qt::Key_Up, -1},       {Qt::Key_Home, 0},   {Qt::Key_Down, -1}};
    int at = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        Press(step.key);
        const auto focused = std::find_if(cards.begin(), cards.end(), [](const auto& card) {
            return card.get() == QApplication::focusWidget();
        });
        ASSERT_NE(focused, cards.end()) << FocusName();
        const int now = static_cast<int>(focused - cards.begin());
        if (step.card >= 0) {
            EXPECT_EQ(now, step.card);
        } else {
            EXPECT_NE(now, at) << "the key moved nothing";
        }
        at = now;
        EXPECT_TRUE(inView(focused->get()))
            << "card " << now << " at " << QDebugText(focused->get()->geometry()) << ", shown "
            << focused->get()->isVisible() << ", the view " << QDebugText(list.rect()) << ", "
            << rows << " rows, scrolled " << list.ScrollPosition();
    }
    // The wheel scrolls the view away from the focused card: the keyboard stays on it, and the
    // view where the wheel left it, until a key brings the card back.
    Press(Qt::Key_End);
    CCardContainerWnd& container = WatchView().Container();
    for (int notch = 0; notch < 40; ++notch) {
        container.OnMouseWheel(120);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(list.ScrollPosition(), 0);
    EXPECT_EQ(QApplication::focusWidget(), cards.back().get()) << FocusName();
    Press(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), cards[cards.size() - 2].get()) << FocusName();
    EXPECT_TRUE(inView(cards[cards.size() - 2].get()));
}

// The Menu key and Shift+F10 open a card's actions: what the mouse does by a double-click or a
// drop on the own card, then its context menu. Listening in on a talking extension is chosen.
TEST_F(OperatorKeys, TheMenuKeyOpensACardsActionsAndItsContextMenu) {
    StartAtThePhone(LegsAsTheExchangeRunsThem());
    ReportCall("201", "204", 4);
    Card("202")->setFocus(Qt::OtherFocusReason);
    const std::vector<std::string> idle =
        MenuOfKey(Qt::Key_F10, Qt::ShiftModifier, {Qt::Key_Escape});
    ASSERT_GE(idle.size(), 3u) << "Shift+F10 opened no menu";
    EXPECT_EQ(idle[0], "Call");
    EXPECT_NE(std::find(idle.begin(), idle.end(), "Remove Card"), idle.end());

    Card("201")->setFocus(Qt::OtherFocusReason);
    const std::vector<std::string> talking =
        MenuOfKey(Qt::Key_Menu, Qt::NoModifier, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    ASSERT_GE(talking.size(), 4u) << "the Menu key opened no menu";
    EXPECT_EQ(std::vector<std::string>(talking.begin(), talking.begin() + 4),
              (std::vector<std::string>{"Call", "Listen in", "Whisper", "Barge in"}));
    EXPECT_TRUE(Reached("pbx:*91201")) << "listening in placed no call";
}

// Escape closes the message alerts at once, and only them: the number being typed in the phone
// pane stays, and the keyboard with it. A message that waited for the alerts' pace gets an alert
// of its own as they close, even when the closed window is not gone yet, and the next Escape
// closes that one; with no alert left, Escape is the phone pane's again.
TEST_F(OperatorKeys, EscapeClosesTheAlertsBeforeItMeansAnythingElse) {
    StartAtThePhone();
    TypeDigits("20");
    ASSERT_EQ(QApplication::focusWidget(), Box().Inner());
    // On the console's own link, not a download's that may be the newest.
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value());
    SendOptions onTheConsolesLink;
    onTheConsolesLink.link = records->link;
    const auto arrive = [&](const char* body, const char* id) {
        return exchange.Notify(kCallService + "imarrived", ArrivedIm("201", body, id),
                               onTheConsolesLink);
    };
    // The one alert on the screen shows the message, drawn: the platform is done with its window
    // (one that activates every new window has done so, and the console took the keyboard back),
    // and the keyboard is where the operator left it.
    const auto alertShows = [&](const std::string& body) {
        return ProcessUntil([&] {
            const std::vector<CIncomingAlertWnd*> shown = ShownAlerts();
            return shown.size() == 1 && shown.front()->Record().body == body &&
                   shown.front()->IsAnimated() && QApplication::focusWidget() == Box().Inner();
        });
    };
    ASSERT_TRUE(arrive("first", "6001"));
    ASSERT_TRUE(alertShows("first")) << FocusName();
    // The pace is the test's from here (whether or not its first beat came yet): the next message
    // waits for the beat the test gives.
    IncomingAlertQueue& pace = Messenger().Alerts();
    constexpr int kBeatOnlyTheTestGivesMs = 3'600'000;
    pace.Timers().Set(IncomingAlertQueue::kTimerPace, kBeatOnlyTheTestGivesMs);
    // Taken once stored, and then at once handed to the alerts.
    const int since = exchange.NextIndex();
    ASSERT_TRUE(arrive("second", "6002"));
    ASSERT_TRUE(ProcessUntil([&] {
        const std::vector<RecordedDocument> answers =
            exchange.Documents({{"method", "responseim"}}, since);
        return std::any_of(answers.begin(), answers.end(), [](const RecordedDocument& answer) {
            return answer.params.at(0) == "6002";
        });
    }));
    ASSERT_EQ(ShownAlerts().size(), 1u);
    ASSERT_EQ(ShownAlerts().front()->Record().body, "first") << "the second message did not wait";
    const QPointer<CIncomingAlertWnd> first = ShownAlerts().front();

    Press(Qt::Key_Escape);
    EXPECT_TRUE(ShownAlerts().empty());
    EXPECT_TRUE(Messenger().OpenAlerts().IsEmpty()) << "a closed alert is still open";
    EXPECT_EQ(Box().Text(), "20") << "the same Escape cancelled the number";
    ASSERT_FALSE(first.isNull());
    pace.OnTimer(IncomingAlertQueue::kTimerPace);
    ASSERT_TRUE(ProcessUntil([&] { return first.isNull(); }));
    EXPECT_TRUE(alertShows("second")) << "the message that waited lost its alert, or the keyboard "
                                         "went with it: "
                                      << ShownAlerts().size() << " alerts, " << FocusName();

    Press(Qt::Key_Escape);
    EXPECT_TRUE(ShownAlerts().empty());
    EXPECT_EQ(Box().Text(), "20") << "the same Escape cancelled the number";
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Box().isVisible()) << "with no alert Escape is the phone pane's again";
}

// Opened by F10, the console's menu shows its first entry chosen: a screen reader speaks it as the
// menu opens (of a menu with nothing chosen it says nothing), and Enter takes it.
TEST_F(OperatorKeys, TheConsolesMenuOpensWithItsFirstEntryChosen) {
    StartAtThePhone();
    QString chosen;
    QString first;
    bool looked = false;
    QTimer::singleShot(0, &Frame(), [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return menu->activeAction() != nullptr; }, 5000));
            chosen = menu->activeAction() != nullptr
                         ? menu->activeAction()->text().section(QLatin1Char('\t'), 0, 0)
                         : QString();
            first = menu->actions().isEmpty() ? QString() : menu->actions().front()->text();
            QTest::keyClick(menu, Qt::Key_Escape);
        }
        looked = true;
    });
    Press(Qt::Key_F10);
    ASSERT_TRUE(ProcessUntil([&] { return looked; }));
    EXPECT_FALSE(first.isEmpty()) << "no menu opened";
    EXPECT_EQ(chosen, first);
}

// The console's menu (F10) shows and hides each pane from the keyboard: "Panes" lists them,
// checked while open; a pane opened there takes the keyboard.
TEST_F(OperatorKeys, TheConsolesMenuOpensAndClosesEachPane) {
    StartAtThePhone();
    struct Entry {
        std::string text;
        bool checked = false;
        bool enabled = false;
    };
    // Opens F10, then "Panes", lists its entries and chooses the one named choose (none: Escape).
    const auto panesMenu = [&](const std::string& choose) {
        std::vector<Entry> entries;
        bool looked = false;
        QTimer::singleShot(0, &Frame(), [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* panes = nullptr;
            for (QAction* action : menu != nullptr ? menu->actions() : QList<QAction*>()) {
                if (action->text() == "Panes") {
                    panes = action;
                }
            }
            if (panes == nullptr) {
                looked = true;
                QTest::keyClick(menu, Qt::Key_Escape);
                return;
            }
            menu->setActiveAction(panes);
            QTest::keyClick(menu, Qt::Key_Right);
            auto* sub = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* action :
                 sub != nullptr && sub != menu ? sub->actions() : QList<QAction*>()) {
                entries.push_back(
                    {action->text().toStdString(), action->isChecked(), action->isEnabled()});
                if (action->text().toStdString() == choose) {
                    sub->setActiveAction(action);
                }
            }
            looked = true;
            QTest::keyClick(sub != nullptr ? sub : menu,
                            choose.empty() ? Qt::Key_Escape : Qt::Key_Return);
            if (choose.empty() && QApplication::activePopupWidget() != nullptr) {
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            }
        });
        Press(Qt::Key_F10);
        EXPECT_TRUE(ProcessUntil([&] { return looked; }));
        Frame().activateWindow();
        EXPECT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
        return entries;
    };
    const std::vector<Entry> entries = panesMenu("");
    ASSERT_GE(entries.size(), 5u) << "no \"Panes\" in the console's menu";
    EXPECT_EQ(static_cast<size_t>(std::count_if(entries.begin(), entries.end(),
                                                [](const Entry& e) { return e.checked; })),
              PanesInOrder().size() - 1)
        << "the open panes are not the checked ones";
    // The last open pane is closed, then opened again.
    const auto open = std::find_if(entries.rbegin(), entries.rend(),
                                   [](const Entry& e) { return e.checked && e.enabled; });
    ASSERT_NE(open, entries.rend());
    const std::string name = open->text;
    const size_t openBefore = PanesInOrder().size();
    panesMenu(name);
    ASSERT_TRUE(ProcessUntil([&] { return PanesInOrder().size() == openBefore - 1; }))
        << name << " did not close";
    const std::vector<Entry> after = panesMenu(name);
    EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                            [&](const Entry& e) { return e.text == name && !e.checked; }));
    EXPECT_TRUE(ProcessUntil([&] { return PanesInOrder().size() == openBefore; }))
        << name << " did not open again";
}

// The contacts tree at the keyboard: the arrows walk the names, Right opens a contact and the
// arrows then reach its numbers, Return calls the number.
TEST_F(OperatorKeys, TheContactsTreeWalksByArrowsAndCallsOnReturn) {
    json scenario = LegsAsTheExchangeRunsThem();
    scenario["files"] = {{"speeddial", "1,201,Ann Baker\r\n2,202,Bob Carter\r\n"}};
    StartAtThePhone(scenario);
    // Room for the speed dial in the small offscreen screen.
    Frame().ShowPane(kPaneVoicemail, false);
    Frame().ShowPane(kPaneSendIm, false);
    Frame().ShowPane(kPaneSpeedDial, true);
    CHalyxContactsTreeCtrl& tree = *Contacts().List()->Tree();
    ASSERT_TRUE(ProcessUntil([&] { return tree.Rows().size() == 2; }));
    const uint64_t ann = tree.Rows()[0]->id;
    const uint64_t bob = tree.Rows()[1]->id;
    ASSERT_TRUE(PaneKeysTo(Contacts()));
    for (int tab = 0; tab < 4 && QApplication::focusWidget() != &tree; ++tab) {
        Press(Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), &tree) << "Tab never reaches the tree: " << FocusName();
    struct Step {
        int key;
        uint64_t contact;
        int number;  // -1: the name row
    };
    const Step steps[] = {{0, ann, -1},
                          {Qt::Key_Down, bob, -1},
                          {Qt::Key_Down, bob, -1},
                          {Qt::Key_Right, bob, -1},
                          {Qt::Key_Down, bob, 0},
                          {Qt::Key_Up, bob, -1},
                          {Qt::Key_Up, ann, -1},
                          {Qt::Key_Home, ann, -1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        if (step.key != 0) {
            Press(step.key);
        }
        EXPECT_EQ(tree.CurrentContact(), std::optional<uint64_t>(step.contact));
        EXPECT_EQ(tree.CurrentNumber(), step.number);
    }
    // End goes to the last number of the open contact at the end.
    Press(Qt::Key_End);
    const CHalyxContact* open = tree.Rows()[1];
    ASSERT_FALSE(open->phoneEntries.empty());
    EXPECT_EQ(tree.CurrentNumber(), static_cast<int>(open->phoneEntries.size()) - 1);
    const std::string number = open->phoneEntries.back().number;
    Press(Qt::Key_Return);
    EXPECT_TRUE(Placement("tel:" + number).has_value()) << "Return did not call Bob's " << number;
}

}  // namespace

// A question box that closes gives the keyboard back to the control that had it, though no
// window manager hands the console's window back (the offscreen desktop has none): a reader
// finds the list focused again, and the next keys work it.
TEST_F(OperatorKeys, AClosedQuestionGivesTheKeyboardBackToWhereItWas) {
    StartAtThePhone();
    CVoiceMailList& mail = ListOneVoiceMessage();
    ASSERT_TRUE(PaneKeysTo(VoiceMail()));
    ASSERT_EQ(QApplication::focusWidget(), &mail) << FocusName();
    Press(Qt::Key_Delete);
    // The operator answers No with Escape once the real question shows.
    QString asked;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            answer.stop();
            asked = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    answer.start();
    mail.Timers().Kill(CVoiceMailList::kTimerConfirm);
    mail.OnTimer(CVoiceMailList::kTimerConfirm);
    EXPECT_FALSE(asked.isEmpty()) << "no question showed";
    EXPECT_TRUE(ProcessUntil([&] {
        return QApplication::activeWindow() == &Frame() && QApplication::focusWidget() == &mail;
    })) << FocusName();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&mail);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->state().focused);
    // The keys reach the list again: Home chooses the message, Delete asks again.
    Press(Qt::Key_Home);
    EXPECT_EQ(mail.Selected(), std::optional<int64_t>(7));
    Press(Qt::Key_Delete);
    EXPECT_TRUE(mail.Timers().IsRunning(CVoiceMailList::kTimerConfirm));
    mail.Timers().Kill(CVoiceMailList::kTimerConfirm);
}

// The question of the voice mail's Delete opens on No, as every question that deletes does: a
// Return pressed before the question was heard keeps the message, and the keyboard comes back to
// it.
TEST_F(OperatorKeys, TheDeleteQuestionOpensOnNoAndReturnKeepsTheMessage) {
    StartAtThePhone();
    CVoiceMailList& mail = ListOneVoiceMessage();
    ASSERT_TRUE(PaneKeysTo(VoiceMail()));
    Press(Qt::Key_Home);
    ASSERT_EQ(mail.Selected(), std::optional<int64_t>(7));
    Press(Qt::Key_Delete);
    QString focused;
    bool noIsDefault = false;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        answer.stop();
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        // What a reader is told of the button the box opens on.
        if (QAccessibleInterface* button =
                QAccessible::queryAccessibleInterface(box->defaultButton())) {
            focused = button->text(QAccessible::Name);
        }
        QTest::keyClick(box, Qt::Key_Return);
    });
    answer.start();
    const int since = exchange.NextIndex();
    mail.Timers().Kill(CVoiceMailList::kTimerConfirm);
    mail.OnTimer(CVoiceMailList::kTimerConfirm);
    EXPECT_TRUE(noIsDefault) << "the question opens on " << focused.toStdString();
    EXPECT_EQ(focused, Resources::String(StringId::kNo));
    EXPECT_TRUE(ProcessUntil([&] {
        return QApplication::activeWindow() == &Frame() && QApplication::focusWidget() == &mail;
    })) << FocusName();
    EXPECT_TRUE(exchange.Documents({{"method", "deletevmlist"}}, since).empty())
        << "Return deleted the message";
    EXPECT_EQ(mail.Rows().size(), 1u);
}

// The key list is a window beside the console's: Escape or Return (its Close) shuts it, and the
// keyboard comes back to the control that had it, though no window manager hands the console's
// window back.
TEST_F(OperatorKeys, TheKeyListGivesTheKeyboardBackAsItCloses) {
    StartAtThePhone();
    for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        QPointer<QWidget> before = QApplication::focusWidget();
        ASSERT_FALSE(before.isNull());
        Press(Qt::Key_F1);
        auto* dialog = Frame().findChild<KeyListDialog*>("keyListDialog");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(ProcessUntil([&] {
            return dialog->isVisible() && QApplication::activeWindow() == dialog &&
                   QApplication::focusWidget() == dialog->List();
        })) << FocusName();
        Press(key);
        EXPECT_TRUE(ProcessUntil([&] { return !dialog->isVisible(); }));
        EXPECT_TRUE(ProcessUntil([&] {
            return QApplication::activeWindow() == &Frame() &&
                   QApplication::focusWidget() == before.data();
        })) << FocusName();
        QAccessibleInterface* back = QAccessible::queryAccessibleInterface(before.data());
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->state().focused);
    }
}

namespace {

// The keyboard in the console's language: what the keys are called and what a reader is told.
class OperatorKeysInLanguage : public OperatorKeys, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override { localeName = GetParam().locale; }
    void TearDown() override {
        OperatorKeys::TearDown();
        strings::SetUiLanguage(strings::kEnglish);
    }
    static QString Text(StringId id) { return Resources::String(id); }
    static QAccessibleInterface* Reader(QObject* object) {
        return QAccessible::queryAccessibleInterface(object);
    }
};

// The keys are learnt at the keyboard: F1 (and the console's menu, which shows F1 beside the
// entry) lists every key from the table the handlers take them from, and each phone button is
// told to a reader with its key.
TEST_P(OperatorKeysInLanguage, TheKeysAreListedAndEachButtonIsToldWithItsKey) {
    StartAtThePhone();
    Press(Qt::Key_F1);
    auto* dialog = Frame().findChild<KeyListDialog*>("keyListDialog");
    ASSERT_NE(dialog, nullptr) << "F1 listed no keys";
    ASSERT_TRUE(ProcessUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->windowTitle(), Text(StringId::kKeyList));
    QTreeWidget* list = dialog->List();
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(ConsoleKeys().size()));
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const ConsoleKeyRow& key = ConsoleKeys()[static_cast<size_t>(row)];
        SCOPED_TRACE(row);
        EXPECT_EQ(list->topLevelItem(row)->text(0), KeysText(key.key));
        EXPECT_EQ(list->topLevelItem(row)->text(1), Text(key.what));
        EXPECT_FALSE(Text(key.what).isEmpty());
    }
    // Spot checks of the table against what the keys do.
    EXPECT_EQ(KeysText(ConsoleKey::kNextPane), "F6, Ctrl+Tab");
    // The keys are named in the operator's language, as the keyboard in front of them is.
    struct Named {
        ConsoleKey key;
        const char* english;
        const char* french;
    };
    const Named named[] = {
        {ConsoleKey::kPreviousPane, "Shift+F6, Ctrl+Shift+Tab", "Maj+F6, Ctrl+Maj+Tab"},
        {ConsoleKey::kSendMessage, "Ctrl+Return, Ctrl+Enter (number pad)",
         "Ctrl+Entrée, Ctrl+Entrée (pavé numérique)"},
        {ConsoleKey::kCardAction, "Return, Enter (number pad), Space",
         "Entrée, Entrée (pavé numérique), Espace"},
        {ConsoleKey::kCardMenu, "Menu, Shift+F10", "Menu contextuel, Maj+F10"},
        {ConsoleKey::kDelete, "Del", "Suppr"},
        {ConsoleKey::kLastMessage, "Ctrl+M", "Ctrl+M"},
    };
    for (const Named& key : named) {
        const QString expected =
            QString::fromUtf8(GetParam().id == strings::kFrench ? key.french : key.english);
        EXPECT_EQ(KeysText(key.key), expected);
        const auto row = std::find_if(ConsoleKeys().begin(), ConsoleKeys().end(),
                                      [&key](const ConsoleKeyRow& r) { return r.key == key.key; });
        ASSERT_NE(row, ConsoleKeys().end());
        // What the list shows, and so what a reader reads of its cell.
        const int index = static_cast<int>(row - ConsoleKeys().begin());
        QAccessibleInterface* keyCell = Reader(list)->tableInterface()->cellAt(index, 0);
        ASSERT_NE(keyCell, nullptr);
        EXPECT_EQ(keyCell->text(QAccessible::Name), expected);
    }
    EXPECT_EQ(list->topLevelItem(0)->text(1), Text(StringId::kKeyList));
    // A reader finds the list by its name, its rows as cells with the key and its meaning.
    QAccessibleInterface* table = Reader(list);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->text(QAccessible::Name), Text(StringId::kKeyList));
    ASSERT_NE(table->tableInterface(), nullptr);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(4, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "F2");
    dialog->close();

    // The console's menu names the entry's key beside it, as a reader hears it too: the
    // desktop's bridge joins the entry's key bindings with ';', and a reader speaks the third
    // part (the key that does it from the window) with the entry.
    bool looked = false;
    QString shown;
    QString told;
    QString binding;
    QTimer::singleShot(0, &Frame(), [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            const QList<QAction*> actions = menu->actions();
            for (int i = 0; i < actions.size(); ++i) {
                if (actions[i]->data().toInt() == kCmdKeyList) {
                    shown = MenuDrawing::Drawn(*menu, actions[i]);
                    QAccessibleInterface* item = Reader(menu)->child(i);
                    told = item != nullptr ? item->text(QAccessible::Accelerator) : QString();
                    if (item != nullptr && item->actionInterface() != nullptr) {
                        binding =
                            item->actionInterface()
                                ->keyBindingsForAction(QAccessibleActionInterface::pressAction())
                                .join(';');
                    }
                }
            }
            QTest::keyClick(menu, Qt::Key_Escape);
        }
        looked = true;
    });
    Press(Qt::Key_F10);
    ASSERT_TRUE(ProcessUntil([&] { return looked; }));
    EXPECT_EQ(shown, Text(StringId::kKeyList) + "\tF1");
    EXPECT_EQ(told, "F1");
    EXPECT_EQ(binding, ";;F1");

    // Each phone button: its name, and its key as the description and the press's key binding.
    struct Row {
        int id;
        StringId name;
        const char* key;
    };
    const Row rows[] = {{DialerId::kCall, StringId::kCall, "F2"},
                        {DialerId::kHangUp, StringId::kHangUp, "F3"},
                        {DialerId::kTransfer, StringId::kTransferCall, "F4"},
                        {DialerId::kPark, StringId::kParkCall, "F5"},
                        {DialerId::kVoiceMailTransfer, StringId::kTransferToVoiceMail, "F7"},
                        {DialerId::kDnd, StringId::kDoNotDisturb, "F8"},
                        {DialerId::kDialPad, StringId::kDialPad, "F9"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        QAccessibleInterface* button = Reader(&DialerButton(row.id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(QAccessible::Name), Text(row.name));
        EXPECT_EQ(button->text(QAccessible::Description), row.key);
        ASSERT_NE(button->actionInterface(), nullptr);
        EXPECT_EQ(button->actionInterface()->keyBindingsForAction(
                      QAccessibleActionInterface::pressAction()),
                  QStringList{row.key});
        EXPECT_EQ(DialerButton(row.id).shortcut(), QKeySequence(row.key));
    }
}

// A card's menu writes to its extension: the messenger opens addressed to it with the keyboard
// in the message, and Ctrl+Return sends it there.
TEST_P(OperatorKeysInLanguage, ACardsMenuWritesAMessageToItsExtension) {
    StartAtThePhone();
    Card("202")->setFocus(Qt::OtherFocusReason);
    bool looked = false;
    std::vector<QString> texts;
    QKeySequence actionKey;
    QString actionDrawn;
    QString actionName;
    QString actionBinding;
    QTimer::singleShot(0, &Frame(), [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions()) {
                texts.push_back(action->text());
                if (action->data().toInt() == kCmdCardAction) {
                    actionKey = action->shortcut();
                    actionDrawn = MenuDrawing::Drawn(*menu, action);
                    QAccessibleInterface* item = Reader(action);
                    actionName = item != nullptr ? item->text(QAccessible::Name) : QString();
                    if (item != nullptr && item->actionInterface() != nullptr) {
                        actionBinding =
                            item->actionInterface()
                                ->keyBindingsForAction(QAccessibleActionInterface::pressAction())
                                .join(';');
                    }
                }
                if (action->data().toInt() == kCmdSendMessage) {
                    menu->setActiveAction(action);
                }
            }
            QTest::keyClick(menu, Qt::Key_Return);
        }
        looked = true;
    });
    Press(Qt::Key_Menu);
    ASSERT_TRUE(ProcessUntil([&] { return looked; }));
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[2], Text(StringId::kSendMessageMenu));
    // The card's own action shows the key that does it from the card.
    EXPECT_EQ(actionKey, KeyOf(ConsoleKey::kCardAction));
    // Drawn beside the entry by the name the key list gives it, in the operator's language; a
    // reader hears the entry by its words alone.
    const QString enter =
        GetParam().id == strings::kFrench ? QStringLiteral("Entrée") : QStringLiteral("Return");
    EXPECT_TRUE(actionDrawn.endsWith("\t" + enter)) << actionDrawn.toStdString();
    EXPECT_EQ(actionName + "\t" + enter, actionDrawn);
    // And a reader hears it with the entry, by the same name (Qt's own, from its translations,
    // would be "Retour").
    EXPECT_TRUE(actionBinding.endsWith(";;" + enter)) << actionBinding.toStdString();
    // The offscreen desktop gives the window back no activation when a menu closes.
    Frame().activateWindow();
    auto* address = Messenger().findChild<CAddressTextBox*>("messengerAddress");
    auto* message = Messenger().findChild<CAddressTextBox*>("messengerMessage");
    ASSERT_TRUE(address != nullptr && message != nullptr);
    EXPECT_TRUE(ProcessUntil([&] {
        return Messenger().isVisible() && address->Text() == "202" &&
               QApplication::focusWidget() == message->Inner();
    })) << FocusName()
        << " " << address->Text().toStdString();
    QAccessibleInterface* box = Reader(message->Inner());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->state().focused);
    EXPECT_EQ(Reader(address->Inner())->text(QAccessible::Value), "202");
    // The address box is out of the focus: the message box itself says whom it writes to, by
    // name and number, as the reader reads it on the focus.
    const bool french = GetParam().id == strings::kFrench;
    EXPECT_EQ(box->text(QAccessible::Name), "Message");
    EXPECT_EQ(box->text(QAccessible::Description),
              french ? QStringLiteral("À\u00a0: Ext 202 202") : QStringLiteral("To: Ext 202 202"));
    EXPECT_EQ(Reader(address->Inner())->text(QAccessible::Name), french ? "À" : "To");

    const int since = exchange.NextIndex();
    QTest::keyClicks(message->Inner(), "hello");
    Press(Qt::Key_Return, Qt::ControlModifier);
    const std::optional<RecordedDocument> sent = WaitDocument({{"method", "sendim"}}, since);
    ASSERT_TRUE(sent.has_value()) << "nothing was sent";
    EXPECT_NE(sent->params.dump().find("202"), std::string::npos) << sent->params.dump();
    EXPECT_NE(sent->params.dump().find("hello"), std::string::npos) << sent->params.dump();
}

// A card's menu, opened by the Menu key, is a menu a reader finds among the console's windows,
// named for the card, with the card's action chosen: a reader can tell a menu opened, whose, and
// what Enter takes in it.
TEST_P(OperatorKeysInLanguage, ACardsMenuOpenedByKeyIsAMenuAReaderFindsNamedForTheCard) {
    StartAtThePhone();
    CHalyxCard* card = Card("202");
    card->setFocus(Qt::OtherFocusReason);
    QString menuName;
    QAccessible::Role menuRole = QAccessible::NoRole;
    int menuIndex = -1;
    QString chosen;
    bool looked = false;
    QTimer::singleShot(0, &Frame(), [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QAccessibleInterface* face = Reader(menu);
            menuName = face->text(QAccessible::Name);
            menuRole = face->role();
            menuIndex = face->parent() != nullptr ? face->parent()->indexOfChild(face) : -1;
            EXPECT_TRUE(QTest::qWaitFor([&] { return menu->activeAction() != nullptr; }, 5000));
            chosen = menu->activeAction() != nullptr
                         ? menu->activeAction()->text().section(QLatin1Char('\t'), 0, 0)
                         : QString();
            QTest::keyClick(menu, Qt::Key_Escape);
        }
        looked = true;
    });
    Press(Qt::Key_Menu);
    ASSERT_TRUE(ProcessUntil([&] { return looked; }));
    EXPECT_EQ(menuRole, QAccessible::PopupMenu);
    EXPECT_FALSE(menuName.isEmpty());
    EXPECT_EQ(menuName, Reader(card)->text(QAccessible::Name));
    EXPECT_GE(menuIndex, 0) << "a reader finds the menu in no window";
    EXPECT_EQ(chosen, Text(StringId::kCall));
}

// A park orbit holding two calls: Enter takes the one that has waited longest, as a double-click
// does, and the card tells a reader whose call that is and how many wait, in the operator's
// language.
TEST_P(OperatorKeysInLanguage, AParkCardSaysWhichCallEnterTakesAndHowManyWait) {
    StartAtThePhone(LegsAsTheExchangeRunsThem(), {"201", "202", "229"}, {{"229", kExtCallPark}});
    const std::optional<RecordedDocument> dialogs = WaitSubscription(3, "229");
    ASSERT_TRUE(dialogs.has_value());
    const auto parked = [](const std::string& callId, const std::string& remote) {
        return json{{"CallID", callId}, {"CallType", 0},
                    {"DlgState", 4},    {"Dir", 0},
                    {"CallState", 1},   {"Dur", 0},
                    {"Remote", remote}, {"Local", "sip:229@127.0.0.1"}};
    };
    SendOptions onItsLink;
    onItsLink.link = dialogs->link;
    for (const json& call : {parked("5101", "\"Courier\" <sip:0611223344@127.0.0.1>"),
                             parked("5102", "\"Florist\" <sip:0698765432@127.0.0.1>")}) {
        ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived",
                                    json::array({dialogs->id, json::array({call})}), onItsLink));
    }
    ASSERT_TRUE(ProcessUntil([&] { return Phone("229")->callCount == 2; }));
    QCoreApplication::processEvents();

    CHalyxCard* orbit = Card("229");
    const bool french = GetParam().id == strings::kFrench;
    const QString described = Reader(orbit)->text(QAccessible::Description);
    for (const QString& words :
         {french ? QStringLiteral("2 appels en attente") : QStringLiteral("2 calls wait"),
          french ? QStringLiteral("Entrée reprend l'appel de Courier 0611223344")
                 : QStringLiteral("Enter picks up Courier 0611223344")}) {
        EXPECT_TRUE(described.contains(words)) << described.toStdString();
    }
    EXPECT_FALSE(described.contains("Florist 0698765432")) << described.toStdString();

    orbit->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Return);
    EXPECT_TRUE(Reached("pbx:229")) << "Enter did not pick the parked call up";
}

// The history's filters are reached by Tab from the list and pressed by Space; a reader hears
// which one is on as a checked button named in the console's language.
TEST_P(OperatorKeysInLanguage, TabReachesTheHistorysFiltersAndSpaceChoosesOne) {
    StartAtThePhone();
    CCallHistoryList& calls = *History().List();
    ASSERT_TRUE(PaneKeysTo(History()));
    ASSERT_EQ(QApplication::focusWidget(), &calls) << FocusName();
    struct Step {
        const char* button;
        StringId name;
    };
    const Step steps[] = {{"incomingButton", StringId::kIncomingCallsTip},
                          {"outgoingButton", StringId::kOutgoingCallsTip},
                          {"missedButton", StringId::kMissedCallsTip},
                          {"allButton", StringId::kAllCallsTip}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        Press(Qt::Key_Tab);
        auto* button = History().findChild<CHalyxButton*>(step.button);
        ASSERT_EQ(QApplication::focusWidget(), button) << FocusName();
        Press(Qt::Key_Space);
        EXPECT_TRUE(button->IsToggled());
        QAccessibleInterface* reader = Reader(button);
        EXPECT_EQ(reader->text(QAccessible::Name), Text(step.name));
        EXPECT_TRUE(reader->state().checkable);
        EXPECT_TRUE(reader->state().checked);
        for (const Step& other : steps) {
            if (other.button != step.button) {
                EXPECT_FALSE(
                    Reader(History().findChild<CHalyxButton*>(other.button))->state().checked)
                    << other.button;
            }
        }
    }
    // Tab comes round to the list; Shift+Tab goes back to the filters.
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &calls) << FocusName();
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), History().findChild<CHalyxButton*>("allButton"))
        << FocusName();
}

// A message's alert never takes the keyboard and goes by itself: Ctrl+M, wherever the keyboard
// is, opens the conversation of the last message that arrived with the keyboard in the answer and
// the message read out; Tab reaches Send once there is something to send, and Return on a
// message of the conversation comes back to the answer.
TEST_P(OperatorKeysInLanguage, TheLastMessageKeyOpensItsConversationToAnswerIt) {
    StartAtThePhone();
    // The messenger is one of four open panes, which keep a fifth from opening but not the
    // messenger from being shown the message.
    ASSERT_EQ(Frame().CountPanesOn(), 4);
    ASSERT_TRUE(Messenger().isVisible());
    SpokenNotices notices;
    const auto heard = [&](const QString& text) {
        return std::find(notices.said.begin(), notices.said.end(), text) != notices.said.end();
    };
    auto* address = Messenger().findChild<CAddressTextBox*>("messengerAddress");
    auto* message = Messenger().findChild<CAddressTextBox*>("messengerMessage");
    auto* send = Messenger().findChild<CHalyxButton*>("messengerSend");
    ASSERT_TRUE(address != nullptr && message != nullptr && send != nullptr);

    // Nothing came yet: the key says so, the keyboard where a new message begins.
    Press(Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(ProcessUntil([&] { return heard(Text(StringId::kNoneArrived)); }))
        << "nothing was said";
    EXPECT_EQ(QApplication::focusWidget(), address->Inner()) << FocusName();
    Dialer().setFocus();

    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value());
    SendOptions onTheConsolesLink;
    onTheConsolesLink.link = records->link;
    ASSERT_TRUE(exchange.Notify(kCallService + "imarrived", ArrivedIm("201", "first", "6001"),
                                onTheConsolesLink));
    ASSERT_TRUE(ProcessUntil([&] { return Messenger().MessageList()->Rows().size() == 1; }));
    ASSERT_TRUE(exchange.Notify(kCallService + "imarrived",
                                ArrivedIm("202", "are you there", "6002"), onTheConsolesLink));
    ASSERT_TRUE(ProcessUntil([&] { return Messenger().MessageList()->Rows().size() == 2; }));
    // The alerts do not take the keyboard: it is still in the phone pane.
    ASSERT_TRUE(Dialer().isAncestorOf(QApplication::focusWidget())) << FocusName();

    Press(Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::focusWidget() == message->Inner(); }))
        << FocusName();
    EXPECT_EQ(address->Text().toStdString(), "202");
    EXPECT_TRUE(Reader(message->Inner())->state().focused);
    const QString readOut =
        QString::fromStdString(strings::Load(StringId::kMessageFrom, {"202", "are you there"}));
    EXPECT_TRUE(ProcessUntil([&] { return heard(readOut); })) << readOut.toStdString();
    CFilteredMsgHistoryList& party = *Messenger().PartyList();
    EXPECT_TRUE(ProcessUntil([&] {
        return Messenger().ListSlideQueue().empty() && party.isVisible() &&
               party.Rows().size() == 1;
    })) << "the conversation with 202 did not open";

    // The answer is written and Tab goes on to Send.
    QTest::keyClicks(message->Inner(), "yes");
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), send) << FocusName();
    EXPECT_EQ(Reader(send)->text(QAccessible::Name), Text(StringId::kSendMessageTip));

    // Return on the conversation's message: the keyboard is back in the answer.
    party.setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), message->Inner()) << FocusName();
    EXPECT_EQ(address->Text().toStdString(), "202");
    // And the same from all the messages, for the other party.
    Messenger().MessageList()->setFocus(Qt::TabFocusReason);
    Press(Qt::Key_End);
    Press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), message->Inner()) << FocusName();
}

// Four panes fill the layout's four sites, and a fifth would lie over one of them, out of sight
// but open and in the pane keys' round. Whatever asks for the messenger then (a card's "Send
// Message", the last-message key), it stays closed and the operator hears why, as the console's
// menu says it, and the last-message key reads out the message that came all the same; the pane
// keys reach only what shows.
TEST_P(OperatorKeysInLanguage, FourOpenPanesKeepTheMessengerClosedAndSayWhy) {
    StartAtThePhone();
    const std::set<int> four = {kPaneLdap, kPaneHistory, kPaneVoicemail, kPanePhone};
    for (int kind = 0; kind < kPaneKindCount; ++kind) {
        if (Frame().IsPaneOn(kind) && four.count(kind) == 0) {
            Frame().ShowPane(kind, false);
        }
    }
    for (int kind : four) {
        if (!Frame().IsPaneOn(kind)) {
            Frame().ShowPane(kind, true);
        }
    }
    ASSERT_EQ(Frame().CountPanesOn(), 4);
    ASSERT_FALSE(Messenger().isVisible());
    Frame().activateWindow();
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
    SpokenNotices notices;
    const QString why = QString::fromStdString(
        strings::Load(StringId::kPanesFull, {Text(StringId::kSendImHover).toStdString()}));
    const auto heard = [&] {
        return std::find(notices.said.begin(), notices.said.end(), why) != notices.said.end();
    };
    const auto stillFour = [&] {
        EXPECT_EQ(Frame().CountPanesOn(), 4);
        EXPECT_FALSE(Frame().IsPaneOn(kPaneSendIm));
        EXPECT_FALSE(Messenger().isVisible());
    };

    Card("202")->setFocus(Qt::OtherFocusReason);
    bool looked = false;
    QTimer::singleShot(0, &Frame(), [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions()) {
                if (action->data().toInt() == kCmdSendMessage) {
                    menu->setActiveAction(action);
                    looked = true;
                }
            }
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    Press(Qt::Key_Menu);
    ASSERT_TRUE(ProcessUntil([&] {
        return looked && QApplication::activePopupWidget() == nullptr;
    })) << "no \"Send Message\" in the card's menu";
    EXPECT_TRUE(ProcessUntil(heard)) << "the card's \"Send Message\" said nothing";
    stillFour();

    // The offscreen desktop gives the window back no activation when a menu closes.
    Frame().activateWindow();
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value());
    SendOptions onTheConsolesLink;
    onTheConsolesLink.link = records->link;
    ASSERT_TRUE(exchange.Notify(kCallService + "imarrived",
                                ArrivedIm("201", "are you there", "6001"), onTheConsolesLink));
    ASSERT_TRUE(ProcessUntil([&] { return Messenger().MessageList()->Rows().size() == 1; }));
    stillFour();
    notices.said.clear();
    Dialer().setFocus();
    Press(Qt::Key_M, Qt::ControlModifier);
    const QString whyAndMessage =
        why + " " +
        QString::fromStdString(strings::Load(StringId::kMessageFrom, {"201", "are you there"}));
    EXPECT_TRUE(ProcessUntil([&] {
        return std::find(notices.said.begin(), notices.said.end(), whyAndMessage) !=
               notices.said.end();
    })) << "the last-message key did not read out the message: "
        << whyAndMessage.toStdString();
    stillFour();

    // A round of the pane keys lands only in what shows, each pane inside the client area.
    const QRect client = Frame().Client().rect();
    for (size_t i = 0; i < PanesInOrder().size() + 1; ++i) {
        Press(Qt::Key_F6);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        for (CConsoleWndBase* pane : Frame().Client().Panes()) {
            if (pane->isAncestorOf(focus) || pane == focus) {
                EXPECT_TRUE(pane->isVisible()) << pane->objectName().toStdString();
                EXPECT_TRUE(client.contains(pane->geometry())) << pane->objectName().toStdString();
                EXPECT_NE(pane->Kind(), kPaneSendIm);
            }
        }
    }
}

// The console's status menu (F10, "Status") marks the current status as a checked entry, which
// a reader says is checked; bold alone is not heard.
TEST_P(OperatorKeysInLanguage, TheStatusMenuChecksTheCurrentStatusForAReader) {
    StartAtThePhone();
    app->GetProfile()->GetConfig()->GetPresenceStatusList().statuses = {
        {"Online", "", 0}, {"Away", "", 1}, {"Offline", "", 2}};
    OwnPresence("Away");
    ASSERT_TRUE(ProcessUntil([&] {
        for (const MenuItemModel& item : Frame().FrameMenu(false)) {
            for (const MenuItemModel& status : item.submenu) {
                if (item.id == kCmdStatusMenu && status.isDefault && status.text == "Away") {
                    return true;
                }
            }
        }
        return false;
    })) << "the own card never took Away";
    struct Entry {
        QString text;
        bool checkable = false;
        bool checked = false;
        bool heardChecked = false;
    };
    std::vector<Entry> entries;
    std::vector<QString> focused;
    QString chosen;
    bool looked = false;
    QTimer::singleShot(0, &Frame(), [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* status = nullptr;
        for (QAction* action : menu != nullptr ? menu->actions() : QList<QAction*>()) {
            if (action->data().toInt() == kCmdStatusMenu) {
                status = action;
            }
        }
        if (status == nullptr) {
            looked = true;
            if (menu != nullptr) {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
            return;
        }
        menu->setActiveAction(status);
        // The entries chosen as the submenu opens, in order: Qt tells a reader of each as it
        // chooses it.
        if (QMenu* statuses = status->menu(); statuses != nullptr) {
            QObject::connect(
                statuses, &QMenu::hovered, statuses,
                [&focused](const QAction* action) { focused.push_back(action->text()); });
        }
        QTest::keyClick(menu, Qt::Key_Right);
        auto* sub = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        chosen = sub != nullptr && sub->activeAction() != nullptr ? sub->activeAction()->text()
                                                                  : QString();
        if (sub != nullptr && sub != menu) {
            QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(sub);
            for (int i = 0; reader != nullptr && i < reader->childCount(); ++i) {
                QAccessibleInterface* item = reader->child(i);
                const QAction* action = sub->actions().value(i);
                if (item == nullptr || action == nullptr || action->isSeparator()) {
                    continue;
                }
                entries.push_back({action->text(), action->isCheckable(), action->isChecked(),
                                   item->state().checkable && item->state().checked});
            }
            QTest::keyClick(sub, Qt::Key_Escape);
        }
        looked = true;
        if (QApplication::activePopupWidget() != nullptr) {
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        }
    });
    Press(Qt::Key_F10);
    ASSERT_TRUE(ProcessUntil([&] { return looked; }));
    Frame().activateWindow();
    ASSERT_FALSE(entries.empty()) << "no status submenu in the console's menu";
    int checked = 0;
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.text.toStdString());
        const bool current = entry.text == "Away";
        EXPECT_EQ(entry.checked, current);
        EXPECT_EQ(entry.heardChecked, current);
        if (current) {
            EXPECT_TRUE(entry.checkable);
        }
        checked += entry.heardChecked ? 1 : 0;
    }
    EXPECT_EQ(checked, 1);
    // The submenu opens on the current status, the first entry a reader is told of.
    EXPECT_EQ(chosen, "Away");
    ASSERT_FALSE(focused.empty()) << "a reader was told of no entry";
    EXPECT_EQ(focused.front(), "Away");
}

// The status text dialog, reached from the console's menu (F10, "Status", its last entry), says
// what OK did: the text sent to the exchange, or that nothing changed.
TEST_P(OperatorKeysInLanguage, TheStatusTextDialogSaysWhatOkDid) {
    StartAtThePhone();
    SpokenNotices notices;
    const auto heard = [&](const QString& text) {
        return std::find(notices.said.begin(), notices.said.end(), text) != notices.said.end();
    };
    // Opens the dialog from the menu, enters text (when given) and takes OK.
    const auto enter = [&](const std::optional<QString>& text) {
        bool entered = false;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            auto* box = dialog != nullptr ? dialog->findChild<QLineEdit*>("newMessage") : nullptr;
            if (box == nullptr || !dialog->isVisible()) {
                return;
            }
            answer.stop();
            if (text.has_value()) {
                box->setText(*text);
            }
            QTest::keyClick(box, Qt::Key_Return);
            entered = true;
        });
        answer.start();
        QTimer::singleShot(0, &Frame(), [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* action : menu != nullptr ? menu->actions() : QList<QAction*>()) {
                if (action->data().toInt() == kCmdStatusMenu) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Right);
                }
            }
            auto* sub = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (sub == nullptr || sub == menu) {
                if (menu != nullptr) {
                    QTest::keyClick(menu, Qt::Key_Escape);
                }
                return;
            }
            sub->setActiveAction(sub->actions().back());
            QTest::keyClick(sub, Qt::Key_Return);
        });
        Press(Qt::Key_F10);
        EXPECT_TRUE(ProcessUntil([&] { return entered; })) << "no status text dialog";
        answer.stop();
        Frame().activateWindow();
        ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); });
        Dialer().setFocus();
    };

    const int since = exchange.NextIndex();
    enter(QStringLiteral("Back at two"));
    const std::optional<RecordedDocument> sent =
        WaitDocument({{"method", "updatecustomps"}}, since);
    ASSERT_TRUE(sent.has_value()) << "nothing went to the exchange";
    EXPECT_NE(sent->params.dump().find("Back at two"), std::string::npos) << sent->params.dump();
    const QString told =
        QString::fromStdString(strings::Load(StringId::kStatusTextSent, {"Back at two"}));
    EXPECT_TRUE(ProcessUntil([&] { return heard(told); })) << told.toStdString();

    // OK on the text it opened with: nothing goes out, and the operator hears so.
    notices.said.clear();
    const int again = exchange.NextIndex();
    enter(std::nullopt);
    const QString unchanged = QString::fromStdString(strings::Load(StringId::kStatusTextUnchanged));
    EXPECT_TRUE(ProcessUntil([&] { return heard(unchanged); })) << unchanged.toStdString();
    EXPECT_FALSE(heard(told));
    EXPECT_TRUE(exchange.Documents({{"method", "updatecustomps"}}, again).empty());
    for (StringId id : {StringId::kStatusTextSent, StringId::kStatusTextOffline,
                        StringId::kStatusTextCleared, StringId::kStatusTextUnchanged}) {
        EXPECT_TRUE(strings::Has(id, GetParam().id)) << static_cast<uint32_t>(id);
    }
}

// The pane keys bring the operator back to the card she left, scrolled into view and given to a
// reader as that card, not to the first card the view shows; a card gone meanwhile hands its place
// to the card now standing there.
TEST_P(OperatorKeysInLanguage, ThePaneKeysComeBackToTheCardTheKeyboardLeft) {
    StartAtThePhone(json::object(), Extensions(201, 240));
    CCardListCtrl& list = WatchView().List();
    ASSERT_TRUE(ProcessUntil([&] { return WatchView().Container().Bar().isVisible(); }))
        << "the cards fit in the view";
    const auto& cards = list.Cards();
    const auto inView = [&list](const QWidget* card) {
        return card != nullptr && card->isVisible() && card->geometry().top() >= 0 &&
               card->geometry().bottom() < list.height();
    };
    const auto leaveAndComeBack = [&](bool backwards) {
        Press(Qt::Key_F6);
        ASSERT_EQ(qobject_cast<CHalyxCard*>(QApplication::focusWidget()), nullptr) << FocusName();
        // Meanwhile the wheel scrolls the cards back to the top, away from the card left.
        for (int notch = 0; notch < 40; ++notch) {
            WatchView().Container().OnMouseWheel(120);
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(list.ScrollPosition(), 0);
        if (backwards) {
            Press(Qt::Key_F6, Qt::ShiftModifier);
        } else {
            ASSERT_TRUE(
                PaneKeysTo([](QWidget* focus) { return qobject_cast<CHalyxCard*>(focus); }));
        }
    };
    const auto isBackOn = [&](const CHalyxCard* card, const std::string& number) {
        EXPECT_EQ(QApplication::focusWidget(), card) << FocusName();
        EXPECT_TRUE(inView(card)) << number << " is not in view, scrolled "
                                  << list.ScrollPosition();
        const QAccessibleInterface* face = Reader(QApplication::focusWidget());
        ASSERT_NE(face, nullptr);
        // What a reader is told of the card with the keyboard: its number first.
        EXPECT_TRUE(face->state().focused);
        EXPECT_TRUE(face->text(QAccessible::Name).startsWith(QString::fromStdString(number)))
            << face->text(QAccessible::Name).toStdString();
    };

    ASSERT_TRUE(PaneKeysTo([](QWidget* focus) { return qobject_cast<CHalyxCard*>(focus); }));
    Press(Qt::Key_End);
    Press(Qt::Key_Left);
    const size_t left = cards.size() - 2;
    const std::string number = cards[left]->Number();
    ASSERT_EQ(QApplication::focusWidget(), cards[left].get()) << FocusName();
    for (const bool backwards : {true, false}) {
        SCOPED_TRACE(backwards ? "Shift+F6" : "F6 round");
        leaveAndComeBack(backwards);
        isBackOn(cards[left].get(), number);
    }

    // The card left is no longer watched: the keyboard comes back to the card in its place.
    Press(Qt::Key_F6);
    WatchedPhone* gone = Phone(number);
    ASSERT_NE(gone, nullptr);
    WatchView().RemoveCard(*gone);
    ASSERT_EQ(cards.size(), left + 2 - 1);
    const std::string next = cards[left]->Number();
    Press(Qt::Key_F6, Qt::ShiftModifier);
    isBackOn(cards[left].get(), next);
}

// Listening in, whispering and barging in are chosen from a talking colleague's card: the pane
// tells the service with the colleague's extension once, never the code that reaches it and never
// as a call the operator places.
TEST_P(OperatorKeysInLanguage, MonitoringIsToldWithTheExtensionOnce) {
    json scenario = LegsAsTheExchangeRunsThem();
    // The exchange starts the monitoring as it starts a transfer.
    scenario["rules"].push_back(
        {{"method", "transfercall"},
         {"action", "answer"},
         {"then", json::array({{{"method", kCallService + "callstatechanged"},
                                {"params", json::array({"$id", 0, 0})}}})}});
    StartAtThePhone(scenario);
    ReportCall("201", "204", 4);
    SpokenNotices spoken;
    const QString calling = QString::fromStdString(CallStatusText(CallStatus::Calling));
    constexpr StringId kIntrusionWords[] = {StringId::kListenInStatus, StringId::kWhisperStatus,
                                            StringId::kBargeInStatus};
    for (int kind = 1; kind <= 3; ++kind) {
        SCOPED_TRACE(kind);
        spoken.said.clear();
        Card("201")->setFocus(Qt::OtherFocusReason);
        // The first Down reaches the menu's first entry, Call.
        std::vector<int> keys(static_cast<size_t>(kind) + 1, Qt::Key_Down);
        keys.push_back(Qt::Key_Return);
        MenuOfKey(Qt::Key_Menu, Qt::NoModifier, keys);
        const std::string code = "*9" + std::to_string(kind);
        ASSERT_TRUE(Reached("pbx:" + code + "201"));
        const QString told = Text(kIntrusionWords[kind - 1]) + QStringLiteral(". Ext 201. 201");
        ASSERT_TRUE(ProcessUntil([&] {
            CallLock record(Frame().CallManager()->FindCallByGuiId(0));
            return record && record->state == LegState::Confirmed;
        }));
        QCoreApplication::processEvents();
        const std::string all = spoken.List();
        EXPECT_EQ(spoken.Count(told), 1) << all;
        for (const QString& notice : spoken.said) {
            EXPECT_FALSE(notice.contains(QString::fromStdString(code))) << all;
            EXPECT_FALSE(notice.startsWith(calling)) << all;
        }
        Dialer().setFocus();
        Press(Qt::Key_F3);
        ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0; })) << Status();
    }
}

// A ringing call answered while the operator chose "Intercept" in its card's menu: nothing is
// asked of the exchange (the card's action is a call by then, and Return once placed it to the
// colleague), and the operator is told it was answered (not that the colleague is off the
// telephone, as his card shows him on it).
TEST_P(OperatorKeysInLanguage, AnInterceptChosenAfterTheCallWasAnsweredPlacesNoCallAndSaysWhy) {
    StartAtThePhone(LegsAsTheExchangeRunsThem());
    ReportCall("202", "203", 1);
    ASSERT_EQ(Phone("202")->lineState, kPhoneRing);
    Card("202")->setFocus(Qt::OtherFocusReason);
    QString told;
    auto* closer = new QTimer(&Frame());
    closer->setInterval(10);
    QObject::connect(closer, &QTimer::timeout, closer, [&told, closer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told = box->text();
            box->accept();
            closer->deleteLater();
        }
    });
    closer->start();
    QString offered;
    bool chose = false;
    QTimer::singleShot(0, &Frame(), [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return menu->activeAction() != nullptr; }, 5000));
            offered = menu->activeAction() != nullptr
                          ? menu->activeAction()->text().section(QLatin1Char('\t'), 0, 0)
                          : QString();
            ReportCall("202", "203", 4);
            EXPECT_TRUE(ProcessUntil([&] { return Phone("202")->lineState == kPhoneOffHook; }));
            QTest::keyClick(menu, Qt::Key_Return);
        }
        chose = true;
    });
    Press(Qt::Key_Menu);
    ASSERT_TRUE(ProcessUntil([&] { return chose && !told.isEmpty(); })) << told.toStdString();
    EXPECT_EQ(offered, Resources::String(StringId::kCardIntercept));
    // The colleague is talking: the words say the ringing call was answered, not that he is off
    // the telephone as his card shows him on it.
    const WatchedPhone& dan = *Phone("202");
    const QString who =
        QString::fromStdString(dan.displayName.empty() ? dan.number : dan.displayName);
    EXPECT_EQ(told, Text(StringId::kNothingToIntercept).replace("%s", who));
    EXPECT_TRUE(told.contains("202") || told.contains(who)) << told.toStdString();
    // The frame logs each request of a card as it routes it.
    const std::string log = Log();
    EXPECT_EQ(log.find("[MAIN] Make Call: Target:202"), std::string::npos)
        << "a call was placed to the colleague";
    EXPECT_EQ(log.find("[MAIN] Intercept Call:"), std::string::npos);
}

// Every key that asks for a number puts the keyboard in the phone pane's number box, wherever it
// was: the digits typed next go there and Return dials them. (Pressed on a card, the call key
// once only said its prompt: the digits went nowhere and Return ran the card's own action, a
// call to the colleague.) A reader hears the prompt and finds the named box focused.
TEST_P(OperatorKeysInLanguage, EveryKeyThatAsksForANumberPutsTheKeyboardInTheNumberBox) {
    StartAtThePhone(LegsAsTheExchangeRunsThem());
    SpokenNotices notices;
    const auto heard = [&](const QString& text) {
        return std::find(notices.said.begin(), notices.said.end(), text) != notices.said.end();
    };
    const auto inTheBox = [&](const QString& prompt) {
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::focusWidget() == Box().Inner(); }))
            << FocusName() << " / " << Status();
        EXPECT_EQ(QString::fromStdString(Status()), prompt);
        QAccessibleInterface* box = Reader(Box().Inner());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->state().focused);
        EXPECT_EQ(box->text(QAccessible::Name), Text(StringId::kAddressBoxName));
    };
    const auto onTheCard = [&] {
        Card("202")->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::focusWidget() == Card("202"); }));
    };
    const auto talking = [&] {
        ASSERT_TRUE(ProcessUntil([&] {
            return CallCount() > 0 && !DialerButton(DialerId::kTransfer).IsDisabled();
        })) << Status();
    };
    // Asked of the exchange since then, at once: a call placed there would have been asked by now.
    const auto placedTo = [&](const std::string& destination, int since) {
        for (const RecordedDocument& placed :
             exchange.Documents({{"method", "createcall"}}, since)) {
            if (placed.params.size() > 2 && placed.params[2] == destination) {
                return true;
            }
        }
        return false;
    };
    const auto endTheCall = [&] {
        Press(Qt::Key_F3);
        ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0; })) << Status();
    };

    // The box empty, no number to offer: the prompt, the keyboard in the box, and what is typed
    // is dialled, not the card's colleague.
    onTheCard();
    notices.said.clear();
    Press(Qt::Key_F2);
    inTheBox(Text(StringId::kNumberPrompt));
    EXPECT_TRUE(ProcessUntil([&] { return heard(Text(StringId::kNumberPrompt)); }))
        << "the prompt was not said";
    int since = exchange.NextIndex();
    TypeDigits("201");
    EXPECT_EQ(Box().Text(), "201");
    Press(Qt::Key_Return);
    EXPECT_TRUE(Placement("tel:201", since).has_value()) << "the typed number was not dialled";
    talking();
    EXPECT_FALSE(placedTo("tel:202", since)) << "the card's colleague was called";

    // The transfer key and the voice mail transfer key, pressed on a card, ask in the box too.
    for (const auto& [key, prompt] : {std::pair{Qt::Key_F4, StringId::kTransferPrompt},
                                      std::pair{Qt::Key_F7, StringId::kVoiceMailTransferPrompt}}) {
        SCOPED_TRACE(static_cast<uint32_t>(prompt));
        onTheCard();
        Press(key);
        inTheBox(Text(prompt));
        Press(Qt::Key_Escape);
        Dialer().DialerTimers().Kill(DialerCore::kTimerTransfer);
        Dialer().OnDialerTimer(DialerCore::kTimerTransfer);
        talking();
    }

    endTheCall();

    // The last number offered again, selected: typed digits replace it.
    onTheCard();
    Press(Qt::Key_F2);
    inTheBox(Text(StringId::kNumberPrompt));
    EXPECT_EQ(Box().Text(), "201");
    EXPECT_EQ(Box().Inner()->textCursor().selectedText(), "201");
    since = exchange.NextIndex();
    TypeDigits("203");
    Press(Qt::Key_Return);
    EXPECT_TRUE(Placement("tel:203", since).has_value());
    talking();
    EXPECT_FALSE(placedTo("tel:202", since));

    // A call in progress: the call key opens a new slot for the next number, in the box.
    onTheCard();
    Press(Qt::Key_F2);
    inTheBox(Text(StringId::kNumberPrompt));
}

INSTANTIATE_TEST_SUITE_P(Languages, OperatorKeysInLanguage,
                         ::testing::Values(Language{"English", "", strings::kEnglish},
                                           Language{"French", "fr_FR.UTF-8", strings::kFrench}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
