#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleEvent>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "DialerCoreFixture.h"
#include "controls/AccessibleEvents.h"
#include "controls/CHalyxButton.h"
#include "controls/CHalyxCustomEdit.h"
#include "controls/CLabel.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CDialPadWnd.h"
#include "dialer/CHalyxDialer.h"
#include "frame/ShellAccessibility.h"
#include "link/TlsRefusal.h"
#include "paneids/FrameIds.h"
#include "platform/StringTable.h"
#include "router/CallManagerRoutedCalls.h"
#include "router/MainFrameRouter.h"
#include "router/RouterWindows.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/SpokenNotices.h"
#include "watch/PhoneState.h"

namespace {

// The frame's windows as its router sees them: the pane alone, shown; what the operator is told
// of a number the router does not dial, recorded.
class PaneAloneWindows final : public RouterWindows {
public:
    explicit PaneAloneWindows(CHalyxDialer& pane) : pane_(pane) {}

    RoutedDialer* RoutingDialer() override { return &pane_; }
    bool IsPaneVisible(int controlId) const override { return controlId == kIdDialer; }
    int LastActivePaneId() const override { return kIdDialer; }
    void SetPaneNumber(int, const std::string&, NumberMode) override {}
    int CountPanesOn() const override { return 1; }
    bool IsPaneOn(int) const override { return false; }
    bool IsPaneActive(int) const override { return false; }
    void ShowPane(int, bool) override {}
    void ActivatePane(int) override {}
    void TellPanesAreFull(int) override {}
    void TellPanesAreFullWithLastMessage() override {}
    void BringForward() override {}
    void PostToMessenger(uint64_t, int64_t) override {}
    void RefreshCard(WatchedPhone&) override {}
    void TellStatusText(const std::string&, bool) override {}
    void TellNumberNotDialable(const std::string& number) override {
        told.push_back("not dialable " + number);
    }
    void TellNumberIsServiceCode(const std::string& number, const std::string& service) override {
        told.push_back("service code " + number + " " + service);
    }
    void OnVoiceMailDownloaded(int64_t, bool, const std::string&) override {}

    std::vector<std::string> told;

private:
    CHalyxDialer& pane_;
};

// The pane itself over a call manager whose requests are recorded, on a headless loop, with the
// frame's router taking its requests for watched extensions as the program wires it.
class DialerPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetOperator(config.GetHudConfig());
        ASSERT_TRUE(manager.Create(loop, shell, config));
        manager.SetRequests(&requests);
        manager.SetEventRequests(&events);
        dialer = std::make_unique<CHalyxDialer>(manager, loop, &config, &rules, nullptr);
        shell.core = dialer.get();
        manager.AddListener(*dialer);
        windows = std::make_unique<PaneAloneWindows>(*dialer);
        router = std::make_unique<MainFrameRouter>(routedCalls, *windows);
        CHalyxDialer::FrameRequests frame;
        frame.router = router.get();
        dialer->SetFrameRequests(std::move(frame));
        dialer->SetMessageBoxHandler(
            [this](const std::string& text, int) { messages.push_back(text); });
        ASSERT_TRUE(test_support::PostSignedIn(manager));
        loop.RunUntilIdle();
        ShowPaneOnline(*dialer, ownPhone);
    }
    void TearDown() override {
        EndCommands(manager, clock);
        manager.DestroyAllCalls();
        shell.core = nullptr;
        router.reset();
        windows.reset();
        dialer.reset();
    }

    CAddressTextBox* Box() { return dialer->findChild<CAddressTextBox*>("dialerAddress"); }
    CHalyxButton* Button(int id) {
        return dialer->findChild<CHalyxButton*>(QString("dialerButton%1").arg(id));
    }
    QString StatusLabel() { return dialer->findChild<CLabel*>("dialerStatus")->Text(); }
    QPoint SlotCentre(int slot) {
        const Rect& r = dialer->Core().Slot(slot).rect;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void State(uint64_t callId, int32_t state) {
        auto header = std::make_unique<CallEventHeader>();
        header->id = callId;
        ASSERT_TRUE(manager.Handle().Post(
            Message(WM_CC_CALL_STATE_CHANGED, 0, state, Payload(std::move(header)), {})));
        loop.RunUntilIdle();
    }
    void TypeNumber(const QString& digits) {
        for (QChar c : digits) {
            QWidget* target = Box()->isVisible() ? static_cast<QWidget*>(Box()->Inner())
                                                 : static_cast<QWidget*>(dialer.get());
            QTest::keyClick(target, c.toLatin1());
        }
    }

    ManualClock clock;
    HeadlessLoop loop{clock};
    WinConfig config{static_cast<WinProfile*>(nullptr)};
    RoutingConfig routing;
    DialRules rules{routing};
    RecordingRequests requests;
    StatusRecordingEvents events;
    DialerShell shell;
    CCallManager manager{clock};
    WatchedPhone ownPhone;
    std::unique_ptr<CHalyxDialer> dialer;
    CallManagerRoutedCalls routedCalls{manager};
    std::unique_ptr<PaneAloneWindows> windows;
    std::unique_ptr<MainFrameRouter> router;
    std::vector<std::string> messages;
};

TEST_F(DialerPaneTest, ControlsSitWhereTheLayoutPutsThem) {
    // The content rectangle of the pane base starts at (7, 22).
    EXPECT_EQ(dialer->FrameRect(), QRect(9, 50, 236, 105));
    struct Row {
        int id;
        QRect geometry;
    };
    const Row rows[] = {
        {DialerId::kDnd, QRect(194, 165, 49, 30)},
        {DialerId::kPark, QRect(134, 165, 49, 30)},
        {DialerId::kVoiceMailTransfer, QRect(74, 165, 49, 30)},
        {DialerId::kTransfer, QRect(14, 165, 49, 30)},
        {DialerId::kDialPad, QRect(277, 165, 34, 32)},
        {DialerId::kHangUp, QRect(255, 112, 32, 33)},
        {DialerId::kCall, QRect(255, 74, 32, 33)},
        {DialerId::kConnection, QRect(228, 55, 14, 14)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_NE(Button(row.id), nullptr);
        EXPECT_EQ(Button(row.id)->geometry(), row.geometry);
        EXPECT_TRUE(Button(row.id)->isVisible());
    }
    for (int i = 0; i < 6; ++i) {
        const Rect& r = dialer->Core().Slot(i).rect;
        EXPECT_EQ(r, (Rect{19 + 31 * i, 132, 45 + 31 * i, 154})) << i;
    }
    EXPECT_EQ(dialer->Core().Slot(6).rect, (Rect{216, 130, 240, 150}));
    EXPECT_FALSE(Box()->isVisible());
    EXPECT_EQ(StatusLabel(), "Status: Online");
    EXPECT_FALSE(Button(DialerId::kCall)->IsDisabled());
    EXPECT_TRUE(Button(DialerId::kTransfer)->IsDisabled());
}

TEST_F(DialerPaneTest, NoTextLiesOverAnIconAndNoIconOverAnother) {
    // The labels take their places beside the pictures whatever they show; the address box
    // shares the number label's place by design (only one of them is ever shown).
    struct Place {
        std::string name;
        QRect rect;
    };
    std::vector<Place> texts;
    for (const char* name : {"dialerStatus", "dialerNumber", "dialerName", "dialerDuration"}) {
        CLabel* label = dialer->findChild<CLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        texts.push_back({name, label->geometry()});
    }
    std::vector<Place> icons;
    for (int i = 0; i <= DialerCore::kVoiceMailSlot; ++i) {
        const Rect& r = dialer->Core().Slot(i).rect;
        icons.push_back({"slot " + std::to_string(i),
                         QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1))});
    }
    for (int id :
         {DialerId::kDnd, DialerId::kPark, DialerId::kVoiceMailTransfer, DialerId::kTransfer,
          DialerId::kDialPad, DialerId::kHangUp, DialerId::kCall, DialerId::kConnection}) {
        ASSERT_NE(Button(id), nullptr);
        icons.push_back({"button " + std::to_string(id), Button(id)->geometry()});
    }
    for (const Place& text : texts) {
        for (const Place& icon : icons) {
            EXPECT_FALSE(text.rect.intersects(icon.rect)) << text.name << " over " << icon.name;
        }
    }
    for (size_t i = 0; i < icons.size(); ++i) {
        for (size_t j = i + 1; j < icons.size(); ++j) {
            EXPECT_FALSE(icons[i].rect.intersects(icons[j].rect))
                << icons[i].name << " over " << icons[j].name;
        }
        // Every picture stays within the pane.
        EXPECT_TRUE(dialer->rect().contains(icons[i].rect)) << icons[i].name;
    }
}

TEST_F(DialerPaneTest, TheConnectionButtonIsLiveAndAClickSignsOut) {
    CHalyxButton* connection = Button(DialerId::kConnection);
    ASSERT_NE(connection, nullptr);
    dialer->Core().UpdateConnectionState(manager.Connection().State());
    // Connected: the pressed look, never the greyed one.
    EXPECT_FALSE(connection->IsDisabled());
    EXPECT_TRUE(connection->IsToggled());
    QTest::mouseClick(connection, Qt::LeftButton, {}, connection->rect().center());
    EXPECT_EQ(manager.Connection().State(), ConnectionState::Disconnecting);
    EXPECT_EQ(StatusLabel(), "Disconnecting...");
    // Signed out it stays live, in its plain look, so that a click connects again.
    ASSERT_TRUE(test_support::PostLinkEnded(manager));
    loop.RunUntilIdle();
    ASSERT_TRUE(manager.Connection().IsDisconnected());
    dialer->Core().UpdateConnectionState(manager.Connection().State());
    EXPECT_FALSE(connection->IsDisabled());
    EXPECT_FALSE(connection->IsToggled());
}

TEST_F(DialerPaneTest, ADigitOpensInputAndEnterDials) {
    TypeNumber("300");
    ASSERT_TRUE(Box()->isVisible());
    EXPECT_EQ(Box()->Text(), "300");
    EXPECT_EQ(StatusLabel(), "Enter phone number");
    QTest::keyClick(Box()->Inner(), Qt::Key_Return);
    EXPECT_EQ(requests.Wire(),
              (std::vector<std::string>{"createcall 1001 system pbx:201 Halyx Console [] 5"}));
    EXPECT_EQ(StatusLabel(), "Calling...");
    EXPECT_FALSE(Box()->isVisible());
    EXPECT_EQ(dialer->findChild<CLabel*>("dialerNumber")->Text(), "300");
    EXPECT_TRUE(dialer->findChild<CLabel*>("dialerNumber")->isVisible());
    EXPECT_FALSE(Button(DialerId::kHangUp)->IsDisabled());
}

TEST_F(DialerPaneTest, EscapeCancelsTheInput) {
    TypeNumber("31");
    ASSERT_TRUE(Box()->isVisible());
    QTest::keyClick(Box()->Inner(), Qt::Key_Escape);
    EXPECT_FALSE(Box()->isVisible());
    EXPECT_TRUE(Box()->Text().isEmpty());
    EXPECT_EQ(StatusLabel(), "Status: Online");
    EXPECT_EQ(dialer->Core().Slot(0).free, 1);
    EXPECT_TRUE(requests.Wire().empty());
}

TEST_F(DialerPaneTest, StarAndHashOnTheMainKeyboardOpenInputAndStayInTheNumber) {
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString rest;
        QString typed;  // empty: the key opens no input
    };
    const Row rows[] = {
        {Qt::Key_Asterisk, Qt::ShiftModifier, "72", "*72"},
        {Qt::Key_NumberSign, Qt::ShiftModifier, "31", "#31"},
        {Qt::Key_Asterisk, Qt::NoModifier, "0", "*0"},
        // The numeric keypad opens input with its digits only.
        {Qt::Key_Asterisk, Qt::KeypadModifier, "", ""},
        {Qt::Key_Plus, Qt::ShiftModifier, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString() + " " + std::to_string(row.key));
        ASSERT_FALSE(Box()->isVisible());
        QTest::keyClick(dialer.get(), row.key, row.modifiers);
        EXPECT_EQ(Box()->isVisible(), !row.typed.isEmpty());
        if (row.typed.isEmpty()) {
            EXPECT_EQ(dialer->Core().Slot(0).free, 1);
            continue;
        }
        TypeNumber(row.rest);
        EXPECT_EQ(Box()->Text(), row.typed);
        EXPECT_EQ(StatusLabel(), "Enter phone number");
        QTest::keyClick(Box()->Inner(), Qt::Key_Escape);
    }
    // A service code typed on the keyboard is dialled whole.
    QTest::keyClick(dialer.get(), Qt::Key_Asterisk, Qt::ShiftModifier);
    TypeNumber("72");
    QTest::keyClick(Box()->Inner(), Qt::Key_Return);
    EXPECT_EQ(requests.Wire(),
              (std::vector<std::string>{"createcall 1001 system pbx:201 Halyx Console [] 5"}));
    EXPECT_EQ(StatusLabel(), "Requesting...");
    EXPECT_EQ(dialer->findChild<CLabel*>("dialerNumber")->Text(), "Do Not Disturb");
}

TEST_F(DialerPaneTest, SlotClicksAtTheirRectanglesSwitchTheActiveCall) {
    TypeNumber("300");
    QTest::keyClick(Box()->Inner(), Qt::Key_Return);
    TypeNumber("310");
    QTest::keyClick(Box()->Inner(), Qt::Key_Return);
    ASSERT_EQ(dialer->GetActiveGuiID(), 1);
    QTest::mouseClick(dialer.get(), Qt::LeftButton, {}, SlotCentre(0));
    EXPECT_EQ(dialer->GetActiveGuiID(), 0);
    EXPECT_EQ(manager.ActiveCall(), 1001u);
    EXPECT_EQ(dialer->findChild<CLabel*>("dialerNumber")->Text(), "300");
    // The gap between two slots is no slot.
    const Rect& first = dialer->Core().Slot(0).rect;
    QTest::mouseClick(dialer.get(), Qt::LeftButton, {}, QPoint(first.right + 2, first.top + 5));
    EXPECT_EQ(dialer->GetActiveGuiID(), 0);
    QTest::mouseClick(dialer.get(), Qt::LeftButton, {}, SlotCentre(1));
    EXPECT_EQ(dialer->GetActiveGuiID(), 1);
    EXPECT_EQ(manager.ActiveCall(), 1002u);
}

// A screen reader hears how a call ended, once: with what the pane shows next when the call was
// the one shown, by itself when it was another.
TEST_F(DialerPaneTest, TheEndOfACallIsSpokenOnceWhetherThePaneShowedItOrNot) {
    SpokenNotices notices;
    std::vector<QString>& spoken = notices.said;
    // As the program presents its windows to a reader.
    InstallShellAccessibility();
    TypeNumber("300");
    QTest::keyClick(Box()->Inner(), Qt::Key_Return);
    TypeNumber("310");
    QTest::keyClick(Box()->Inner(), Qt::Key_Return);
    ASSERT_EQ(dialer->GetActiveGuiID(), 1);
    State(1001, 0);
    State(1002, 0);
    QCoreApplication::processEvents();

    // The call to 300 ends out of sight: the labels stay on 310's call, and the end is told.
    spoken.clear();
    State(1001, 3);
    ASSERT_EQ(dialer->Core().Slot(0).free, 1);
    EXPECT_EQ(dialer->findChild<CLabel*>("dialerNumber")->Text(), "310");
    QCoreApplication::processEvents();
    EXPECT_EQ(spoken, std::vector<QString>{"Call ended. 300"});

    // The call shown ends: its end and the presence the pane goes back to, in one notice.
    spoken.clear();
    State(1002, 3);
    ASSERT_EQ(StatusLabel(), "Status: Online");
    QCoreApplication::processEvents();
    EXPECT_EQ(spoken, std::vector<QString>{"Call ended. 310. Status: Online"});
}

// A service asked for is told as requested, once, even when the exchange takes the request before
// the pane's notice is spoken: taking it is the same change, in the words of the next step.
TEST_F(DialerPaneTest, AServiceTakenBeforeItsRequestIsToldIsToldOnceAsRequested) {
    SpokenNotices notices;
    InstallShellAccessibility();
    TypeNumber("*72");
    QTest::keyClick(Box()->Inner(), Qt::Key_Return);
    ASSERT_EQ(StatusLabel(), "Requesting...");
    State(1001, 0);
    ASSERT_EQ(StatusLabel(), "Requesting service");
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.said, std::vector<QString>{"Requesting... Do Not Disturb"})
        << SpokenNotices::List(notices.said);

    // Nothing more is news until the service's call moves on.
    notices.said.clear();
    State(1001, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(notices.said.empty()) << SpokenNotices::List(notices.said);
}

TEST_F(DialerPaneTest, RingingSlotBlinksOnItsTimer) {
    TypeNumber("300");
    QTest::keyClick(Box()->Inner(), Qt::Key_Return);
    State(1001, 0);
    State(1001, 1);
    ASSERT_TRUE(dialer->DialerTimers().IsRunning(DialerCore::kTimerBlink));
    EXPECT_EQ(dialer->DialerTimers().Interval(DialerCore::kTimerBlink), 600);
    const QImage inUse = dialer->SlotIcon(0);
    dialer->OnDialerTimer(DialerCore::kTimerBlink);
    const QImage shownFree = dialer->SlotIcon(0);
    EXPECT_NE(shownFree.cacheKey(), inUse.cacheKey());
    dialer->OnDialerTimer(DialerCore::kTimerBlink);
    EXPECT_EQ(dialer->SlotIcon(0).cacheKey(), inUse.cacheKey());
    // Answered: the blinking stops at the next tick and so does the timer.
    State(1001, 2);
    dialer->OnDialerTimer(DialerCore::kTimerBlink);
    EXPECT_FALSE(dialer->DialerTimers().IsRunning(DialerCore::kTimerBlink));
    EXPECT_EQ(dialer->SlotIcon(0).cacheKey(), inUse.cacheKey());
}

TEST_F(DialerPaneTest, DialPadKeysReachTheBoxOnlyWhenPressedAndReleasedOnOneKey) {
    QTest::mouseClick(Button(DialerId::kDialPad), Qt::LeftButton);
    CDialPadWnd* pad = dialer->DialPad();
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(pad->isVisible());
    auto centre = [](char c) {
        for (const DialPadKey& key : CDialPadWnd::Keys()) {
            if (key.character == c) {
                return key.rect.center();
            }
        }
        return QPoint();
    };
    QTest::mousePress(pad, Qt::LeftButton, {}, centre('5'));
    QTest::mouseRelease(pad, Qt::LeftButton, {}, centre('6'));
    loop.RunUntilIdle();
    EXPECT_TRUE(Box()->Text().isEmpty());
    QTest::mouseClick(pad, Qt::LeftButton, {}, centre('5'));
    QTest::mouseClick(pad, Qt::LeftButton, {}, centre('#'));
    loop.RunUntilIdle();
    EXPECT_EQ(Box()->Text(), "5#");
    EXPECT_TRUE(Box()->isVisible());
    // The button hides a shown pad and shows it again.
    QTest::mouseClick(Button(DialerId::kDialPad), Qt::LeftButton);
    EXPECT_FALSE(pad->isVisible());
    QTest::mouseClick(Button(DialerId::kDialPad), Qt::LeftButton);
    EXPECT_TRUE(pad->isVisible());
}

// A refused transfer target is shown by the pane itself; while its box waits for the operator,
// the call-id workers of the exchange must still reach the call table from their own thread.
TEST_F(DialerPaneTest, ARefusedTransferTargetIsShownWithTheCallTableFree) {
    TypeNumber("300");
    QTest::keyClick(Box()->Inner(), Qt::Key_Return);
    for (int s : {0, 1, 2}) {
        State(1001, s);
    }
    for (int s : {0, 1, 2}) {
        State(1002, s);
    }
    State(1001, 4);
    State(1002, 4);
    ASSERT_FALSE(Button(DialerId::kTransfer)->IsDisabled());

    std::vector<bool> free;
    dialer->SetMessageBoxHandler([this, &free](const std::string& text, int) {
        messages.push_back(text);
        free.push_back(AnotherThreadTakesTheCallTable(manager.Calls()));
    });
    QTest::mouseClick(Button(DialerId::kTransfer), Qt::LeftButton);
    ASSERT_TRUE(Box()->isVisible());
    TypeNumber("*5");
    QTest::keyClick(Box()->Inner(), Qt::Key_Return);
    dialer->OnDialerTimer(DialerCore::kTimerTransfer);
    EXPECT_EQ(messages, std::vector<std::string>{"Transfer to service code does not allowed"});
    EXPECT_EQ(free, std::vector<bool>{true});
    // Once read, the refused target is offered again for correction.
    EXPECT_TRUE(Box()->isVisible());
    EXPECT_EQ(Box()->Text(), "*5");
}

// Why a link could not be made is read in the pane itself, whole: the status wraps into the room
// of the hidden lines below it, in every language, and keeps off the slots' pictures. A call's
// lines take their places under a one-line status again.
TEST_F(DialerPaneTest, TheReasonALinkFailedIsShownWhole) {
    const uint16_t languages[] = {strings::kEnglish, strings::kFrench, strings::kSpanish};
    const TlsRefusal refusals[] = {
        TlsRefusal::Untrusted,   TlsRefusal::OtherName, TlsRefusal::Expired,    TlsRefusal::NotTls,
        TlsRefusal::NotYetValid, TlsRefusal::WeakKey,   TlsRefusal::WeakDigest, TlsRefusal::Revoked,
        TlsRefusal::Invalid,     TlsRefusal::Ended};
    CLabel* status = dialer->findChild<CLabel*>("dialerStatus");
    const QRect oneLine = status->geometry();
    const Rect& slot = dialer->Core().Slot(0).rect;
    for (uint16_t language : languages) {
        strings::SetUiLanguage(language);
        for (TlsRefusal refusal : refusals) {
            SCOPED_TRACE(testing::Message() << language << " " << static_cast<int>(refusal));
            ASSERT_TRUE(manager.Handle().Post(
                Message(WM_CC_DISCONNECTED, 4, static_cast<int64_t>(refusal))));
            loop.RunUntilIdle();
            const QString whole = QString::fromStdString(SecureConnectionErrorText(refusal));
            EXPECT_EQ(StatusLabel(), whole);
            // The label tells in its tip what its paint had to cut.
            status->grab();
            EXPECT_TRUE(status->ToolTipText().isEmpty());
            EXPECT_LE(status->y() + status->height(), slot.top);
        }
    }
    strings::SetUiLanguage(strings::kEnglish);

    ASSERT_TRUE(test_support::PostSignedIn(manager));
    loop.RunUntilIdle();
    ShowPaneOnline(*dialer, ownPhone);
    TypeNumber("300");
    QTest::keyClick(Box()->Inner(), Qt::Key_Return);
    State(1001, 0);
    EXPECT_EQ(status->geometry(), oneLine);
    EXPECT_EQ(dialer->findChild<CLabel*>("dialerNumber")->y(), oneLine.y() + oneLine.height());
}

// A number handed over from a list (the exchange's) enters the one-line box, and the exchange's
// name of a call its one-line label, as received texts show.
TEST_F(DialerPaneTest, AReceivedNumberAndNameShowInTheirOwnOrderOnOneLine) {
    struct Row {
        const char* name;
        const char* handed;
        const char* shown;
    };
    const Row rows[] = {
        {"right-to-left override", "\u202E206", "206"},
        {"embeddings and isolates", "\u2066207\u2069\u202A1\u202C", "2071"},
        {"line breaks", "20\r\n8", "20 8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dialer->SetPhoneNumber(row.handed, "", NumberMode::kShow);
        ASSERT_TRUE(Box()->isVisible());
        EXPECT_EQ(Box()->Text(), QString::fromUtf8(row.shown));
        EXPECT_EQ(Box()->Inner()->document()->blockCount(), 1);
        QTest::keyClick(Box()->Inner(), Qt::Key_Escape);

        // The exchange names the party of the call: the call's label shows the name.
        TypeNumber("300");
        QTest::keyClick(Box()->Inner(), Qt::Key_Return);
        uint64_t callId = 0;
        {
            CallLock call(manager.FindCallByGuiId(0));
            ASSERT_TRUE(call);
            call->displayName = std::string("Ann ") + row.handed;
            callId = call->callId;
        }
        State(callId, 0);
        const CLabel* name = dialer->findChild<CLabel*>("dialerName");
        EXPECT_TRUE(name->isVisible());
        EXPECT_EQ(name->Text(), QStringLiteral("Ann ") + QString::fromUtf8(row.shown));
        manager.DestroyAllCalls();
        dialer->Core().UpdateLineStatus(8, true);
    }
}

TEST_F(DialerPaneTest, FrameIsDrawnInTheTextColour) {
    const QImage seen = dialer->grab().toImage();
    // The middle of the frame's top edge.
    EXPECT_EQ(seen.pixelColor(127, 50), QColor(7, 33, 49));
}

// A number the operator types that names a watched paging extension or park orbit is not dialled
// by the pane: it goes to the frame's router, which calls the extension or picks up the orbit's
// call as it would for the card.
TEST_F(DialerPaneTest, ATypedPagingOrOrbitNumberIsDialledThroughTheFramesRouter) {
    for (const char* watched : {"400", "401"}) {
        ::WatchExtension entry;
        entry.extension = watched;
        config.GetHudConfig().watchExtensions.push_back(entry);
    }
    auto list = std::make_unique<ExtListEvent>();
    for (const auto& [number, type] : {std::pair{"201", 1}, {"400", 4}, {"401", 3}}) {
        ExtListEntry extension;
        extension.ext = number;
        extension.display = number;
        extension.type = type;
        list->entries.push_back(extension);
    }
    auto header = std::make_unique<CallEventHeader>();
    header->id = manager.ExtListSubscription();
    ASSERT_TRUE(manager.Handle().Post(WM_CC_EXT_LIST, Payload(std::move(header)),
                                      Payload(std::move(list))));
    loop.RunUntilIdle();
    ShowPaneOnline(*dialer, ownPhone);
    HudLine* line = manager.FindLine(0);
    ASSERT_NE(line, nullptr);
    WatchedPhone* orbit = manager.FindLinePhone(*line, "401");
    ASSERT_NE(orbit, nullptr);
    orbit->dialogSubscribed = 1;
    orbit->lineState = kPhoneOffHook;
    orbit->callCount = 1;

    for (const char* number : {"400", "401"}) {
        SCOPED_TRACE(number);
        manager.DestroyAllCalls();
        dialer->Core().UpdateLineStatus(8, ownPhone);
        const uint64_t placed = requests.nextId;
        TypeNumber(number);
        QTest::keyClick(Box()->Inner(), Qt::Key_Return);
        CallLock record(manager.FindCallRecord(placed));
        ASSERT_TRUE(record) << "nothing was dialled";
        EXPECT_EQ(record->dialledNumber, number);
        // As the router has the pane dial it: at once, as it stands, never as a plain call
        // through the dial rules.
        EXPECT_EQ(record->serviceCall, 1);
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(windows->told.empty());
    }
}

}  // namespace
