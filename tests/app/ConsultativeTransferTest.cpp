// A consultative transfer in the running console: the operator talks to Ann, holds her while
// consulting Bob, then joins the two and leaves. Afterwards the phone pane lets the operator
// change do-not-disturb again, and the two cards name each other as partner.
#include <QAccessible>
#include <QAccessibleEvent>
#include <QApplication>
#include <QFontMetricsF>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "calls/CallTable.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "cards/CardLayout.h"
#include "cards/CardTheme.h"
#include "controls/AccessibleEvents.h"
#include "controls/CHalyxButton.h"
#include "controls/CHalyxCustomEdit.h"
#include "controls/CLabel.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "dialer/DialerCore.h"
#include "frame/CMainFrame.h"
#include "platform/StringTable.h"
#include "resources/Resources.h"
#include "support/qt/SpokenNotices.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

using nlohmann::json;

class ConsultativeTransfer : public WholeProgram {
protected:
    CHalyxButton& Button(int id) const { return DialerButton(id); }
    bool Enabled(int id) const { return !Button(id).IsDisabled(); }
    void Click(int id) { QTest::mouseClick(&Button(id), Qt::LeftButton); }
    void Type(const std::string& text) {
        for (char c : text) {
            QWidget* target = Box().isVisible() ? static_cast<QWidget*>(Box().Inner())
                                                : static_cast<QWidget*>(&Dialer());
            QTest::keyClick(target, c);
        }
    }
    // The transfer is carried out by the pane's timer 102, run here at once.
    void RunTransferTimer() {
        ASSERT_TRUE(Dialer().DialerTimers().IsRunning(DialerCore::kTimerTransfer));
        Dialer().DialerTimers().Kill(DialerCore::kTimerTransfer);
        Dialer().OnDialerTimer(DialerCore::kTimerTransfer);
    }
    bool Joined(const std::string& leg) const {
        CallLock record(Frame().CallManager()->FindCallRecord(std::stoull(leg)));
        return record && record->state == LegState::Joined;
    }
    bool AskedToJoin(const std::string& first, const std::string& second) {
        for (const RecordedDocument& doc : exchange.Documents({{"method", "joincalls"}})) {
            const json both = json::array({first, second});
            const json reversed = json::array({second, first});
            if (doc.params == both || doc.params == reversed) {
                return true;
            }
        }
        return false;
    }

    // The watched telephone's call, talking to partner, as its dialog reports it.
    void Talking(const std::string& extension, const std::string& callId,
                 const std::string& partner) {
        auto dialogs = WaitSubscription(3, extension);
        ASSERT_TRUE(dialogs.has_value());
        json entry = {{"CallID", callId},
                      {"CallType", 0},
                      {"DlgState", 4},
                      {"Dir", 0},
                      {"CallState", 1},
                      {"Dur", 0},
                      {"Remote", "\"Ext " + partner + "\" <sip:" + partner + "@127.0.0.1>"},
                      {"Local", "sip:" + extension + "@127.0.0.1"}};
        SendOptions options;
        options.link = dialogs->link;
        ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived",
                                    json::array({dialogs->id, json::array({entry})}), options));
    }
    // What the watched extension's card shows on its talk-time line once its second ticks.
    QString TalkLine(const std::string& extension) const {
        WatchedPhone* phone = Phone(extension);
        CHalyxCard* card = phone != nullptr ? WatchView().List().FindCard(*phone) : nullptr;
        if (card == nullptr) {
            return QString();
        }
        card->OnTimer(CHalyxCard::kTalkTimer);
        const CardText* line = card->Layout().Find(CardLine::TalkTime);
        return line != nullptr ? line->text : QString();
    }
    void ClickSlot(int slot) {
        const Rect& at = Dialer().Core().Slot(slot).rect;
        QTest::mouseClick(&Dialer(), Qt::LeftButton, {},
                          QPoint((at.left + at.right) / 2, (at.top + at.bottom) / 2));
    }
    // The slots in use, in slot order.
    std::vector<int> SlotsInUse() const {
        std::vector<int> inUse;
        const DialerCore& core = Dialer().Core();
        for (int slot = 0; slot < DialerCore::kVoiceMailSlot; ++slot) {
            if (core.Slot(slot).free == 0) {
                inUse.push_back(slot);
            }
        }
        return inUse;
    }
    // The other of the two slots in use: Ann's, on hold, while the operator consults Bob.
    int HeldSlot(int consulting) const {
        const std::vector<int> inUse = SlotsInUse();
        return inUse[0] == consulting ? inUse[1] : inUse[0];
    }
    // The console signed in to an exchange that runs the legs of a transfer, Ann (201) and Bob
    // (202) watched.
    void SignInForTransfers() {
        StartExchange(LegsAsTheExchangeRunsThem());
        StartConsole({"201", "202"});
        SignIn();
    }
    // The operator talks to Ann (201), then consults Bob (202) while she waits on hold; the
    // legs the console placed.
    struct Legs {
        std::string local, ann, bob;
    };
    Legs ConsultBobWhileAnnWaits() {
        Legs legs;
        OwnPresence("Online");
        EXPECT_TRUE(ProcessUntil([&] { return Enabled(DialerId::kDnd); }));
        Type("201");
        QTest::keyClick(Box().Inner(), Qt::Key_Return);
        legs.local = PlacedCall("pbx:200");
        legs.ann = PlacedCall("tel:201");
        EXPECT_TRUE(ProcessUntil([&] { return Joined(legs.local) && Joined(legs.ann); }));
        Talking("201", "5001", "200");
        Click(DialerId::kTransfer);
        Type("202");
        QTest::keyClick(Box().Inner(), Qt::Key_Return);
        RunTransferTimer();
        legs.bob = PlacedCall("tel:202");
        EXPECT_TRUE(ProcessUntil([&] { return Joined(legs.local) && Joined(legs.bob); }));
        Talking("202", "5002", "200");
        return legs;
    }

    // The partner's number on the watched extension's card; empty while it shows none.
    QString Partner(const std::string& extension) const {
        WatchedPhone* phone = Phone(extension);
        CHalyxCard* card = phone != nullptr ? WatchView().List().FindCard(*phone) : nullptr;
        const CardText* line =
            card != nullptr ? card->Layout().Find(CardLine::CallerNumber) : nullptr;
        return line != nullptr ? line->text : QString();
    }
};

TEST_F(ConsultativeTransfer, FreesDoNotDisturbAndTheCardsNameTheNewPartners) {
    SignInForTransfers();
    OwnPresence("Online");
    ASSERT_TRUE(ProcessUntil([&] { return Enabled(DialerId::kDnd); }));

    // The operator calls Ann.
    Type("201");
    QTest::keyClick(Box().Inner(), Qt::Key_Return);
    const std::string local = PlacedCall("pbx:200");
    const std::string ann = PlacedCall("tel:201");
    ASSERT_TRUE(ProcessUntil([&] { return Joined(local) && Joined(ann); })) << Status();
    Talking("201", "5001", "200");
    ASSERT_TRUE(ProcessUntil([&] { return Partner("201") == "200"; }));
    EXPECT_FALSE(Enabled(DialerId::kDnd));

    // Ann waits while the operator consults Bob.
    Click(DialerId::kTransfer);
    ASSERT_EQ(Status(), "Transfer: enter the number to transfer to");
    Type("202");
    QTest::keyClick(Box().Inner(), Qt::Key_Return);
    RunTransferTimer();
    const std::string bob = PlacedCall("tel:202");
    ASSERT_TRUE(ProcessUntil([&] { return Joined(local) && Joined(bob); })) << Status();
    Talking("202", "5002", "200");
    ASSERT_TRUE(ProcessUntil([&] { return Partner("202") == "200"; }));
    EXPECT_FALSE(Enabled(DialerId::kDnd));

    // The operator completes: Bob and Ann are joined and the operator's calls end.
    Click(DialerId::kTransfer);
    RunTransferTimer();
    ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0; })) << Status();
    EXPECT_TRUE(AskedToJoin(ann, bob)) << "Ann and Bob were never joined";
    EXPECT_TRUE(Enabled(DialerId::kDnd));
    const int since = exchange.NextIndex();
    Click(DialerId::kDnd);
    auto dnd = WaitDocument({{"method", "onlinestatusupdate"}}, since);
    ASSERT_TRUE(dnd.has_value()) << "the DND button asked nothing";
    EXPECT_EQ(dnd->params.back(), "DND");

    // The exchange tells each telephone its new partner, and the cards show it.
    Talking("201", "5001", "202");
    Talking("202", "5002", "201");
    EXPECT_TRUE(ProcessUntil([&] { return Partner("201") == "202" && Partner("202") == "201"; }))
        << Partner("201").toStdString() << " " << Partner("202").toStdString();
}

// While the operator consults Bob, Ann waits on hold where the operator sees her: in a slot of
// her own on the phone pane (clicked, it names her and says she is held) and on her card. When
// the transfer completes, both go.
TEST_F(ConsultativeTransfer, TheHeldCallerShowsOnThePhonePaneAndOnHerCard) {
    SignInForTransfers();
    const Legs legs = ConsultBobWhileAnnWaits();
    const DialerCore& core = Dialer().Core();
    const int consulting = core.GetActiveGuiID();
    ASSERT_EQ(SlotsInUse().size(), 2u) << "one slot for Bob, one for Ann on hold";
    const int held = HeldSlot(consulting);
    EXPECT_EQ(core.Slot(held).number, "201");
    EXPECT_EQ(core.Slot(held).statusText, "Call held");
    EXPECT_NE(core.Slot(held).tipText.find("201"), std::string::npos) << core.Slot(held).tipText;
    EXPECT_EQ(Status(), "Call established") << "the pane shows the consultation";
    const QString onHold = QString::fromStdString(strings::Load(StringId::kOnHoldCard));
    EXPECT_EQ(TalkLine("201"), onHold) << "Ann's card shows an ordinary call";
    EXPECT_NE(TalkLine("202"), onHold);

    // A click on Ann's slot shows her; a click back shows Bob again, and the pane goes on with
    // the transfer from there.
    ClickSlot(held);
    EXPECT_EQ(Status(), "Call held");
    EXPECT_EQ(Dialer().findChild<CLabel*>("dialerNumber")->Text().toStdString(), "201");
    EXPECT_FALSE(Enabled(DialerId::kHangUp)) << "the held caller is not hung up from here";
    ClickSlot(consulting);
    EXPECT_EQ(SlotsInUse().size(), 2u);
    EXPECT_EQ(Dialer().findChild<CLabel*>("dialerNumber")->Text().toStdString(), "202");

    Click(DialerId::kTransfer);
    RunTransferTimer();
    ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0; })) << Status();
    EXPECT_TRUE(AskedToJoin(legs.ann, legs.bob));
    EXPECT_TRUE(SlotsInUse().empty());
    EXPECT_NE(TalkLine("201"), onHold);
}

// The same switch between the calls by keys: Ctrl and a slot's number show that slot's call, as a
// click on it does, wherever the keyboard is in the window, and a reader reads what the pane
// shows; F4 then carries the transfer out.
TEST_F(ConsultativeTransfer, CtrlAndTheSlotsNumberSwitchBetweenTheCalls) {
    SignInForTransfers();
    const Legs legs = ConsultBobWhileAnnWaits();
    const DialerCore& core = Dialer().Core();
    const int consulting = core.GetActiveGuiID();
    ASSERT_EQ(SlotsInUse().size(), 2u);
    const int held = HeldSlot(consulting);
    Frame().activateWindow();
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
    // The keyboard is away from the phone pane, in the cards.
    WatchView().setFocus(Qt::OtherFocusReason);
    auto* status = Dialer().findChild<CLabel*>("dialerStatus");
    auto* number = Dialer().findChild<CLabel*>("dialerNumber");
    const auto slotKey = [](int slot) { return static_cast<Qt::Key>(Qt::Key_1 + slot); };
    QTest::keyClick(QApplication::focusWidget(), slotKey(held), Qt::ControlModifier);
    EXPECT_EQ(core.GetActiveGuiID(), held);
    EXPECT_EQ(Status(), "Call held");
    EXPECT_EQ(number->Text().toStdString(), "201");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name), "Call held");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(number)->text(QAccessible::Name), "201");
    QTest::keyClick(QApplication::focusWidget(), slotKey(consulting), Qt::ControlModifier);
    EXPECT_EQ(core.GetActiveGuiID(), consulting);
    EXPECT_EQ(number->Text().toStdString(), "202");

    // A button's key presses it as a click does, from the loop.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    ASSERT_TRUE(ProcessUntil(
        [&] { return Dialer().DialerTimers().IsRunning(DialerCore::kTimerTransfer); }));
    RunTransferTimer();
    ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0; })) << Status();
    EXPECT_TRUE(AskedToJoin(legs.ann, legs.bob));
}

// A screen reader hears the transfer carried out: the pane shows the outcome on Bob's slot, and
// that is spoken once, with the party, when the operator's calls go.
TEST_F(ConsultativeTransfer, TheTransfersOutcomeIsSpoken) {
    SpokenNotices notices;
    std::vector<QString>& spoken = notices.said;
    SignInForTransfers();
    ConsultBobWhileAnnWaits();
    spoken.clear();
    Click(DialerId::kTransfer);
    RunTransferTimer();
    ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0; })) << Status();
    auto told = [&] {
        return std::count_if(spoken.begin(), spoken.end(), [](const QString& notice) {
            return notice.startsWith("Transfer succeeded") && notice.contains("202");
        });
    };
    EXPECT_TRUE(ProcessUntil([&] { return told() > 0; })) << notices.List();
    QCoreApplication::processEvents();
    EXPECT_EQ(told(), 1) << notices.List();
}

// What a reader hears of a consultative transfer, in the operator's language: Ann's hold as the
// consultation starts, the transfer's success once, and then nothing of a call the operator is
// no longer in.
struct TransferWords {
    Language language;
    const char* held;
    const char* succeeded;
    const char* established;
    const char* status;
};
void PrintTo(const TransferWords& words, std::ostream* out) {
    PrintTo(words.language, out);
}

class SpokenTransfer : public ConsultativeTransfer,
                       public ::testing::WithParamInterface<TransferWords> {};

TEST_P(SpokenTransfer, TheHoldAndTheSuccessAreSpokenAndTheLegsThatGoAreNot) {
    const TransferWords& words = GetParam();
    localeName = words.language.locale;
    SpokenNotices notices;
    std::vector<QString>& spoken = notices.said;
    SignInForTransfers();
    ConsultBobWhileAnnWaits();
    auto all = [&] { return notices.List(); };
    const QString held = QString::fromUtf8(words.held) + ". Ext 201. 201";
    EXPECT_EQ(std::count_if(spoken.begin(), spoken.end(),
                            [&](const QString& notice) { return notice.startsWith(held); }),
              1)
        << all();

    spoken.clear();
    Click(DialerId::kTransfer);
    RunTransferTimer();
    ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0; })) << Status();
    const QString succeeded = QString::fromUtf8(words.succeeded) + ". Ext 202. 202";
    ASSERT_TRUE(ProcessUntil([&] {
        return std::any_of(spoken.begin(), spoken.end(),
                           [&](const QString& notice) { return notice.startsWith(succeeded); });
    })) << all();
    ASSERT_TRUE(ProcessUntil([&] {
        return !spoken.empty() && spoken.back().endsWith(QString::fromUtf8(words.status));
    })) << all();
    QCoreApplication::processEvents();
    for (const QString& notice : spoken) {
        EXPECT_FALSE(notice.contains(QString::fromUtf8(words.established))) << all();
    }
    EXPECT_EQ(std::count_if(spoken.begin(), spoken.end(),
                            [&](const QString& notice) { return notice.startsWith(succeeded); }),
              1)
        << all();
}

INSTANTIATE_TEST_SUITE_P(Languages, SpokenTransfer,
                         ::testing::Values(TransferWords{{"English", "en_US.UTF-8", 1033},
                                                         "Call held",
                                                         "Transfer succeeded",
                                                         "Call established",
                                                         "Status: Online"},
                                           TransferWords{{"French", "fr_FR.UTF-8", 1036},
                                                         "Appel en attente",
                                                         "Transfert réussi",
                                                         "Appel établi",
                                                         "Statut\u00a0: En ligne"}),
                         [](const ::testing::TestParamInfo<TransferWords>& info) {
                             return std::string(info.param.language.name);
                         });

// The held caller's card says she waits in whole words in each language: the line's box holds
// the text as the card's font draws it, to the last fraction of a pixel.
class HeldAsideInLanguage : public ConsultativeTransfer,
                            public ::testing::WithParamInterface<Language> {};

TEST_P(HeldAsideInLanguage, TheHeldCallersCardSaysSoInWholeWords) {
    localeName = GetParam().locale;
    SignInForTransfers();
    ConsultBobWhileAnnWaits();
    const QString onHold = Resources::String(StringId::kOnHoldCard);
    ASSERT_EQ(TalkLine("201").toStdString(), onHold.toStdString());
    const CHalyxCard* card = WatchView().List().FindCard(*Phone("201"));
    ASSERT_NE(card, nullptr);
    const CardText* line = card->Layout().Find(CardLine::TalkTime);
    ASSERT_NE(line, nullptr);
    EXPECT_LE(QFontMetricsF(CardFont(line->font)).horizontalAdvance(line->text), line->box.width());
    EXPECT_TRUE(QRect(0, 0, kCardWidth, kCardHeight).contains(line->box));
}

INSTANTIATE_TEST_SUITE_P(Languages, HeldAsideInLanguage,
                         ::testing::Values(Language{"English", "en_US.UTF-8", strings::kEnglish},
                                           Language{"French", "fr_FR.UTF-8", strings::kFrench}),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// Two calls of the operator's at once, Carl (203) on the first slot and Ann (201) on the next,
// in the operator's language: when one goes, by her hand, by Ann's or by a transfer, the other is
// the pane's active call again, with its buttons, and a reader hears in one notice which call
// ended on which line and which remains on which.
struct TwoCallWords {
    Language language;
    const char* ended;
    const char* established;
    const char* held;
    const char* calling;
    const char* succeeded;
    const char* park;
    const char* target;
    const char* noCall;
    const char* onHold;
    const char* retrieved;
    const char* parkedOn;
    const char* requesting;
    const char* heldLine;       // "Line 2 on hold: Ext 201. 201"
    const char* heldCannotAct;  // "Line 2 is on hold: F12 takes it back first"
    // The lines named when a call ends beside another: "Line 1", "Line 2", and Carl's call still
    // up, "Line 1 also connected: 203".
    const char* lineOne;
    const char* lineTwo;
    const char* carlStillUp;
};
void PrintTo(const TwoCallWords& words, std::ostream* out) {
    PrintTo(words.language, out);
}

class TwoCalls : public ConsultativeTransfer, public ::testing::WithParamInterface<TwoCallWords> {
protected:
    void SetUp() override {
        localeName = GetParam().language.locale;
        // The exchange also holds a call when asked, as it does.
        json scenario = LegsAsTheExchangeRunsThem();
        scenario["rules"].push_back(
            {{"method", "holdcall"},
             {"action", "answer"},
             {"then", json::array({{{"method", kCallService + "callheld"},
                                    {"params", json::array({"$id", "$p2", true})}}})}});
        StartExchange(scenario);
        StartConsole({"201", "202"});
        SignIn();
        OwnPresence("Online");
        ASSERT_TRUE(ProcessUntil([&] { return Enabled(DialerId::kDnd); }));
        Frame().activateWindow();
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
        carl = CallOnNewSlot("203");
        ann = CallOnNewSlot("201");
        ASSERT_EQ(SlotsInUse(), (std::vector<int>{0, 1}));
        ASSERT_EQ(Dialer().Core().GetActiveGuiID(), 1) << "Ann's call is the one shown";
        // What the pane says of the calls so far is said before the test listens.
        QCoreApplication::processEvents();
    }
    // The operator calls number on a slot of its own; the placed leg's id.
    std::string CallOnNewSlot(const std::string& number) {
        Type(number);
        QTest::keyClick(Box().Inner(), Qt::Key_Return);
        const std::string leg = PlacedCall("tel:" + number);
        EXPECT_TRUE(ProcessUntil([&] { return Joined(leg); })) << Status();
        return leg;
    }
    // A state and its party as one notice says them: sentences end in one stop.
    static QString Words(const char* status, const char* party) {
        const QString text = QString::fromUtf8(status);
        return text + (text.endsWith('.') ? " " : ". ") + QString::fromUtf8(party);
    }
    int Told(const QString& notice) const { return spoken.Count(notice); }
    static std::string List(const std::vector<QString>& notices) {
        return SpokenNotices::List(notices);
    }
    std::string All() const { return spoken.List(); }
    // Ann's call has gone: a reader hears it end on its line and Carl's call remain on his, in
    // one notice, and Carl's call is the active one.
    void ExpectAnnsEndToldWithCarlsCall() {
        const TwoCallWords& words = GetParam();
        ASSERT_TRUE(ProcessUntil([&] { return SlotsInUse().size() == 1; })) << Status();
        const QString told =
            QString::fromUtf8(words.lineTwo) + ". " + Words(words.ended, "Ext 201. 201") + ". " +
            QString::fromUtf8(words.lineOne) + ". " + Words(words.established, "203");
        ASSERT_TRUE(ProcessUntil([&] { return Told(told) == 1; })) << All();
        QCoreApplication::processEvents();
        EXPECT_EQ(All(), List(std::vector<QString>{told}));
        ExpectCarlsCallActive();
    }
    // Carl's call is the pane's and the call manager's active call, and F4 starts its transfer.
    void ExpectCarlsCallActive() {
        const DialerCore& core = Dialer().Core();
        EXPECT_EQ(SlotsInUse(), std::vector<int>{0});
        EXPECT_EQ(core.GetActiveGuiID(), 0);
        EXPECT_EQ(Dialer().findChild<CLabel*>("dialerNumber")->Text(), "203");
        EXPECT_TRUE(Enabled(DialerId::kTransfer)) << "F4 is greyed";
        EXPECT_TRUE(Enabled(DialerId::kHangUp));
        Press(Qt::Key_F4);
        EXPECT_TRUE(ProcessUntil([&] { return Box().isVisible(); })) << Status();
    }

    SpokenNotices spoken;
    std::string carl, ann;
};

TEST_P(TwoCalls, AnnHangingUpLeavesCarlsCallActiveAndBothAreTold) {
    spoken.said.clear();
    ASSERT_TRUE(exchange.Notify(kCallService + "callstatechanged", json::array({ann, 3, 0})));
    ExpectAnnsEndToldWithCarlsCall();
}

TEST_P(TwoCalls, HangingUpAnnLeavesCarlsCallActiveAndBothAreTold) {
    spoken.said.clear();
    const int since = exchange.NextIndex();
    Press(Qt::Key_F3);
    EXPECT_TRUE(WaitDocument({{"method", "closecall"}}, since).has_value());
    ExpectAnnsEndToldWithCarlsCall();
}

// F4 twice transfers Ann to Bob (202): the consultation is heard in one notice that names both,
// and Carl's call is the operator's again.
TEST_P(TwoCalls, ATransferLeavesCarlsCallActive) {
    const TwoCallWords& words = GetParam();
    Talking("201", "5001", "200");
    spoken.said.clear();
    Press(Qt::Key_F4);
    ASSERT_TRUE(ProcessUntil([&] { return Box().isVisible(); }));
    Type("202");
    QTest::keyClick(Box().Inner(), Qt::Key_Return);
    RunTransferTimer();
    const std::string bob = PlacedCall("tel:202");
    ASSERT_TRUE(ProcessUntil([&] { return Joined(bob); })) << Status();
    Talking("202", "5002", "200");
    const QString consulting =
        Words(words.held, "Ext 201. 201") + ". " + Words(words.calling, "Ext 202. 202");
    EXPECT_EQ(Told(consulting), 1) << All();
    for (const QString& notice : spoken.said) {
        EXPECT_FALSE(notice.endsWith(QString::fromUtf8(words.calling))) << All();
    }

    spoken.said.clear();
    Press(Qt::Key_F4);
    ASSERT_TRUE(ProcessUntil(
        [&] { return Dialer().DialerTimers().IsRunning(DialerCore::kTimerTransfer); }));
    RunTransferTimer();
    ASSERT_TRUE(ProcessUntil([&] { return AskedToJoin(ann, bob) && SlotsInUse().size() == 1; }));
    ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 2; })) << Status();
    // Ann's line is named with the outcome, and Carl's call still up.
    EXPECT_EQ(
        Told(QString::fromUtf8(words.lineTwo) + ". " + Words(words.succeeded, "Ext 202. 202") +
             ". " + QString::fromUtf8(words.carlStillUp)),
        1)
        << All();
    ExpectCarlsCallActive();
}

// The park key's service call is named in the operator's language.
TEST_P(TwoCalls, TheParkServiceIsNamedInTheOperatorsLanguage) {
    const TwoCallWords& words = GetParam();
    const int since = exchange.NextIndex();
    Press(Qt::Key_F5);
    EXPECT_TRUE(WaitDocument({{"method", "createcall"}}, since).has_value());
    const QString park = QString::fromUtf8(words.park);
    EXPECT_TRUE(
        ProcessUntil([&] { return Dialer().findChild<CLabel*>("dialerNumber")->Text() == park; }));
    EXPECT_TRUE(ProcessUntil([&] {
        return std::any_of(spoken.said.begin(), spoken.said.end(),
                           [&](const QString& notice) { return notice.endsWith(park); });
    })) << All();
}

// F4 says that it waits for the number to transfer to; F12 with no call says there is none.
TEST_P(TwoCalls, TheTransferKeyAsksForTheTargetAndTheHoldKeySaysWhyItCannotAct) {
    const TwoCallWords& words = GetParam();
    spoken.said.clear();
    Press(Qt::Key_F4);
    ASSERT_TRUE(ProcessUntil([&] { return Box().isVisible(); }));
    EXPECT_TRUE(ProcessUntil([&] { return Told(QString::fromUtf8(words.target)) == 1; })) << All();
    Press(Qt::Key_Escape);
    Dialer().DialerTimers().Kill(DialerCore::kTimerTransfer);
    Dialer().OnDialerTimer(DialerCore::kTimerTransfer);
    ASSERT_TRUE(ProcessUntil([&] { return Enabled(DialerId::kHangUp) && !Box().isVisible(); }));

    Press(Qt::Key_F3);
    ASSERT_TRUE(ProcessUntil([&] { return SlotsInUse().size() == 1; })) << Status();
    Press(Qt::Key_F3);
    ASSERT_TRUE(ProcessUntil([&] { return SlotsInUse().empty(); })) << Status();
    spoken.said.clear();
    Press(Qt::Key_F12);
    EXPECT_TRUE(ProcessUntil([&] { return Told(QString::fromUtf8(words.noCall)) == 1; })) << All();
    EXPECT_EQ(exchange.Documents({{"method", "holdcall"}}).size(), 0u);
}

// F12 holds Ann's call and takes it back: each is heard once, with her, and the call joined
// again after the retrieve is the same change.
TEST_P(TwoCalls, HoldAndRetrieveAreEachToldOnce) {
    const TwoCallWords& words = GetParam();
    spoken.said.clear();
    Press(Qt::Key_F12);
    const QString held = Words(words.onHold, "Ext 201. 201");
    ASSERT_TRUE(ProcessUntil([&] { return Told(held) == 1; })) << All();
    Press(Qt::Key_F12);
    ASSERT_TRUE(ProcessUntil([&] { return Joined(ann) && Status() == words.established; }))
        << Status();
    QCoreApplication::processEvents();
    EXPECT_EQ(All(), List((std::vector<QString>{held, Words(words.retrieved, "Ext 201. 201")})));
}

// Ann's call held on line 2: Carl's line names it as held, and the keys that cannot act on a held
// call say why on its line instead of asking for a number the digits typed after would not reach.
TEST_P(TwoCalls, AHeldLineIsNamedWithTheOthersAndItsKeysSayWhyTheyCannotAct) {
    const TwoCallWords& words = GetParam();
    spoken.said.clear();
    Press(Qt::Key_F12);
    ASSERT_TRUE(ProcessUntil([&] { return Told(Words(words.onHold, "Ext 201. 201")) == 1; }))
        << All();
    spoken.said.clear();
    Press(Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(ProcessUntil([&] { return !spoken.said.empty(); }));
    EXPECT_TRUE(spoken.said.back().endsWith(QString::fromUtf8(words.heldLine))) << All();
    Press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(Dialer().Core().GetActiveGuiID(), 1);
    const int since = exchange.NextIndex();
    for (int key : {Qt::Key_F4, Qt::Key_F7, Qt::Key_F5}) {
        SCOPED_TRACE(key);
        spoken.said.clear();
        Press(key);
        EXPECT_TRUE(ProcessUntil([&] { return Told(QString::fromUtf8(words.heldCannotAct)) == 1; }))
            << All();
        EXPECT_NE(Status(), words.target);
    }
    EXPECT_TRUE(exchange.Documents({{"method", "createcall"}}, since).empty());
    EXPECT_TRUE(exchange.Documents({{"method", "transfercall"}}, since).empty());
}

const TwoCallWords kTwoCallWords[] = {TwoCallWords{{"English", "en_US.UTF-8", 1033},
                                                   "Call ended",
                                                   "Call established",
                                                   "Call held",
                                                   "Calling...",
                                                   "Transfer succeeded",
                                                   "Call Park",
                                                   "Transfer: enter the number to transfer to",
                                                   "No call to hold",
                                                   "On hold",
                                                   "Taken off hold",
                                                   "Parked on 229",
                                                   "Requesting...",
                                                   "Line 2 on hold: Ext 201. 201",
                                                   "Line 2 is on hold: F12 takes it back first",
                                                   "Line 1",
                                                   "Line 2",
                                                   "Line 1 also connected: 203"},
                                      TwoCallWords{{"French", "fr_FR.UTF-8", 1036},
                                                   "Appel terminé",
                                                   "Appel établi",
                                                   "Appel en attente",
                                                   "Appel en cours...",
                                                   "Transfert réussi",
                                                   "Parcage d'appel",
                                                   "Transfert : entrez le numéro du destinataire",
                                                   "Aucun appel à mettre en attente",
                                                   "En attente",
                                                   "Repris",
                                                   "Parqué sur 229",
                                                   "Demande en cours...",
                                                   "Ligne 2 en attente\u00a0: Ext 201. 201",
                                                   "La ligne 2 est en attente\u00a0: F12 la "
                                                   "reprend d'abord",
                                                   "Ligne 1",
                                                   "Ligne 2",
                                                   "Ligne 1 aussi en communication\u00a0: 203"}};

std::string LanguageOf(const ::testing::TestParamInfo<TwoCallWords>& info) {
    return info.param.language.name;
}

INSTANTIATE_TEST_SUITE_P(Languages, TwoCalls, ::testing::ValuesIn(kTwoCallWords), LanguageOf);

// How a park went wrong, and the cause the operator hears, in English and French.
struct FailedPark {
    bool refused;  // else the service call ends in an error
    const char* english;
    const char* french;
};

// The park key (F5) parks the operator's call with Carl (203) on the orbit 229 that she watches:
// she hears once that it is parked, and where, not that it ended.
class ParkKey : public TwoCalls {
protected:
    void SetUp() override {
        localeName = GetParam().language.locale;
        json scenario = LegsAsTheExchangeRunsThem();
        scenario["rules"].push_back(
            {{"method", "getcallslist"},
             {"action", "answer"},
             {"then", json::array({{{"method", kCallService + "callslistarrived"},
                                    {"params", json::array({"$id", "", json::array()})}}})}});
        rules = scenario["rules"];
        StartExchange(scenario);
        StartConsole({"201", "229"});
        SignIn({{"229", kExtCallPark}});
        OwnPresence("Online");
        ASSERT_TRUE(ProcessUntil([&] { return Enabled(DialerId::kDnd); }));
        Frame().activateWindow();
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
        carl = CallOnNewSlot("203");
        local = PlacedCall("pbx:200");
    }
    void ParkCarl(bool serviceFirst);
    // A reader heard the park service once, and then the orbit the party waits on, last; no
    // call ended.
    void ExpectToldOnceAsParked();
    // F5 with a park the exchange refuses or fails, then Carl's call hung up.
    void ParkNotDone(const FailedPark& how);

    std::string local;
    json rules;
};

// The exchange parks Carl on 229 once the park key's service call reaches it: his legs and the
// service call end (in either order), and the orbit holds him.
void ParkKey::ParkCarl(bool serviceFirst) {
    const std::optional<RecordedDocument> orbit = WaitSubscription(3, "229");
    ASSERT_TRUE(orbit.has_value());
    QCoreApplication::processEvents();
    spoken.said.clear();
    const int since = exchange.NextIndex();
    Press(Qt::Key_F5);
    std::optional<RecordedDocument> handed = WaitDocument({{"method", "transfercall"}}, since);
    ASSERT_TRUE(handed.has_value()) << All();
    EXPECT_EQ(handed->params.at(1), "pbx:*5");
    std::vector<std::string> ending{carl, local};
    ending.insert(serviceFirst ? ending.begin() : ending.end(), handed->id);
    for (const std::string& leg : ending) {
        ASSERT_TRUE(exchange.Notify(kCallService + "callstatechanged", json::array({leg, 3, 0})));
    }
    const json parked = {{"CallID", "7001"},
                         {"CallType", 0},
                         {"DlgState", 4},
                         {"Dir", 0},
                         {"CallState", 1},
                         {"Dur", 0},
                         {"Remote", "\"Carl\" <sip:203@127.0.0.1>"},
                         {"Local", "sip:229@127.0.0.1"}};
    SendOptions options;
    options.link = orbit->link;
    ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived",
                                json::array({orbit->id, json::array({parked})}), options));
    ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0 && SlotsInUse().empty(); })) << All();
    const QString parkedOn = QString::fromUtf8(GetParam().parkedOn);
    ASSERT_TRUE(ProcessUntil([&] { return Told(parkedOn) == 1; })) << All();
    QCoreApplication::processEvents();
}

void ParkKey::ExpectToldOnceAsParked() {
    const TwoCallWords& words = GetParam();
    EXPECT_EQ(spoken.said.back(), QString::fromUtf8(words.parkedOn)) << All();
    EXPECT_EQ(Told(Words(words.requesting, words.park)), 1) << All();
    for (const QString& notice : spoken.said) {
        EXPECT_FALSE(notice.contains(QString::fromUtf8(words.ended))) << All();
        EXPECT_FALSE(notice.contains("Call Park") && words.language.id != 1033) << All();
    }
}

TEST_P(ParkKey, ThePartyParkedIsToldOnceWithTheOrbitWhenHisLegsEndFirst) {
    ParkCarl(false);
    ExpectToldOnceAsParked();
}

TEST_P(ParkKey, ThePartyParkedIsToldOnceWithTheOrbitWhenTheServiceEndsFirst) {
    ParkCarl(true);
    ExpectToldOnceAsParked();
}

// Enter on the orbit's card picks up the party who waits there: the operator's telephone takes the
// call and the console's service call ends, which is no news: she hears the call established
// with the party.
TEST_P(ParkKey, APickUpIsHeardAsTheCallEstablishedWithTheParty) {
    ParkCarl(false);
    const std::optional<RecordedDocument> own = WaitSubscription(3, std::to_string(kOperator));
    ASSERT_TRUE(own.has_value());
    WatchedPhone* orbit = Phone("229");
    ASSERT_NE(orbit, nullptr);
    CHalyxCard* card = WatchView().List().FindCard(*orbit);
    ASSERT_NE(card, nullptr);
    spoken.said.clear();
    const int since = exchange.NextIndex();
    card->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Return);
    std::optional<RecordedDocument> handed = WaitDocument({{"method", "transfercall"}}, since);
    ASSERT_TRUE(handed.has_value()) << All();
    EXPECT_EQ(handed->params.at(1), "pbx:229");
    // The operator's telephone now talks to Carl by itself; the service leg is gone.
    ASSERT_TRUE(
        exchange.Notify(kCallService + "callstatechanged", json::array({handed->id, 3, 0})));
    const json talking = {{"CallID", "7002"},
                          {"CallGUID", "guid-7002"},
                          {"CallType", 0},
                          {"DlgState", 4},
                          {"Dir", 0},
                          {"CallState", 0},
                          {"Dur", 0},
                          {"Remote", "\"Carl\" <sip:203@127.0.0.1>"},
                          {"Local", "sip:200@127.0.0.1"}};
    SendOptions options;
    options.link = own->link;
    ASSERT_TRUE(exchange.Notify(kCallService + "dlgarrived",
                                json::array({own->id, json::array({talking})}), options));
    const TwoCallWords& words = GetParam();
    const QString established = Words(words.established, "Carl. 203");
    ASSERT_TRUE(ProcessUntil([&] { return Told(established) == 1; })) << All();
    QCoreApplication::processEvents();
    for (const QString& notice : spoken.said) {
        EXPECT_FALSE(notice.contains(QString::fromUtf8(words.ended))) << All();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ParkKey, ::testing::ValuesIn(kTwoCallWords), LanguageOf);

// A park the exchange refuses (a fault in answer to the park service's transfer) or fails (the
// service call ends in an error) parks nothing: the operator hears why, Carl's call goes on, and
// when she hangs it up later she hears it end, never that it was parked.

void ParkKey::ParkNotDone(const FailedPark& how) {
    const TwoCallWords& words = GetParam();
    if (how.refused) {
        json refusing = json::array({{{"method", "transfercall"},
                                      {"action", "fault"},
                                      {"code", 3},
                                      {"text", "Orbit full"}}});
        for (const json& rule : rules) {
            refusing.push_back(rule);
        }
        ASSERT_TRUE(exchange.Configure({{"rules", refusing}}));
    }
    ASSERT_TRUE(WaitSubscription(3, "229").has_value());
    QCoreApplication::processEvents();
    const std::vector<int> carlsSlot = SlotsInUse();
    ASSERT_EQ(carlsSlot.size(), 1u);
    spoken.said.clear();
    const int since = exchange.NextIndex();
    Press(Qt::Key_F5);
    std::optional<RecordedDocument> handed = WaitDocument({{"method", "transfercall"}}, since);
    ASSERT_TRUE(handed.has_value()) << All();
    if (!how.refused) {
        ASSERT_TRUE(
            exchange.Notify(kCallService + "callstatechanged", json::array({handed->id, 6, 1})));
    }
    const QString cause = QString::fromUtf8(words.language.id == 1036 ? how.french : how.english);
    // Told by itself, or first in the notice of the call the pane shows again.
    auto toldCause = [&] {
        return std::count_if(spoken.said.begin(), spoken.said.end(), [&](const QString& notice) {
            return notice == cause || notice.startsWith(cause + ". ");
        });
    };
    ASSERT_TRUE(ProcessUntil([&] { return toldCause() == 1; })) << All();
    if (how.refused) {
        // The operator's telephone leaves the service that was refused.
        ASSERT_TRUE(
            exchange.Notify(kCallService + "callstatechanged", json::array({handed->id, 3, 0})));
    }
    ASSERT_TRUE(ProcessUntil([&] { return SlotsInUse() == carlsSlot && CallCount() == 2; }))
        << All();
    ASSERT_TRUE(ProcessUntil([&] { return Dialer().Core().GetActiveGuiID() == carlsSlot[0]; }));
    QCoreApplication::processEvents();
    spoken.said.clear();
    const int hangUp = exchange.NextIndex();
    Press(Qt::Key_F3);
    ASSERT_TRUE(WaitDocument({{"method", "closecall"}}, hangUp).has_value()) << All();
    ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0 && SlotsInUse().empty(); })) << All();
    const QString ended = QString::fromUtf8(words.ended);
    EXPECT_TRUE(ProcessUntil([&] {
        return std::any_of(spoken.said.begin(), spoken.said.end(), [&](const QString& notice) {
            return notice.startsWith(ended) && notice.contains("203");
        });
    })) << All();
    QCoreApplication::processEvents();
    for (const QString& notice : spoken.said) {
        EXPECT_FALSE(notice.contains(QString::fromUtf8(words.parkedOn))) << All();
    }
}

TEST_P(ParkKey, AParkTheExchangeRefusesIsToldWithItsCauseAndALaterHangUpIsAnEnd) {
    ParkNotDone({true, "Call park failed: Orbit full", "Échec du parcage de l'appel : Orbit full"});
}

TEST_P(ParkKey, AParkThatFailsIsToldWithItsCauseAndALaterHangUpIsAnEnd) {
    ParkNotDone({false, "Call park failed: Temporary Unavailable",
                 "Échec du parcage de l'appel : Temporairement indisponible"});
}

}  // namespace
