// The phone pane's lines as a blind operator hears them: a call that rang her telephone (an
// intercepted one) transferred blind, the lines she switches between with Ctrl and a slot's
// number, and the calls that stay up beside the one she talks to.
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "calls/CallTable.h"
#include "controls/CHalyxButton.h"
#include "controls/CHalyxCustomEdit.h"
#include "controls/CLabel.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "dialer/DialerCore.h"
#include "frame/CMainFrame.h"
#include "support/qt/SpokenNotices.h"

namespace {

using nlohmann::json;

json Rule(const char* method, json then) {
    return {{"method", method}, {"action", "answer"}, {"then", std::move(then)}};
}

json LegReported(const std::string& leg, int state) {
    return {{"method", kCallService + "callstatechanged"},
            {"params", json::array({leg, state, 0})}};
}

// The words a reader hears, in the operator's language.
struct LineWords {
    Language language;
    const char* transferring;
    const char* succeeded;
    const char* established;
    const char* status;
    const char* line;    // "Line %s"
    const char* free;    // "Line %s is free"
    const char* noCall;  // "No call on line %s to end"
    const char* also;    // "Line %s also connected: %s"
    const char* failed;  // "Transfer failed: %s" with the cause of error 0
};
void PrintTo(const LineWords& words, std::ostream* out) {
    PrintTo(words.language, out);
}

class PhoneLines : public WholeProgram, public ::testing::WithParamInterface<LineWords> {
protected:
    // The own telephone's call 7019 from Tia (219) becomes two legs when the console splits it:
    // the operator's (7022) and Tia's (7023), as the exchange splits a call that rang there.
    // A transfer of Tia's leg starts at the target (Trying).
    void SetUp() override {
        localeName = GetParam().language.locale;
        json scenario = LegsAsTheExchangeRunsThem();
        json& rules = scenario["rules"];
        rules.push_back(
            Rule("getcallslist",
                 json::array({{{"method", kCallService + "callslistarrived"},
                               {"params", json::array({"$id", "",
                                                       json::array({{{"CallID", "7019"},
                                                                     {"Caller", "\"Tia\"<pbx:219>"},
                                                                     {"Callee", "pbx:200"},
                                                                     {"CallGUID", "guid-7019"},
                                                                     {"StartTime", "0"},
                                                                     {"OnHold", 0}}})})}}})));
        rules.push_back(Rule(
            "splitcall", json::array({{{"method", kCallService + "callissplit"},
                                       {"params", json::array({"$id",
                                                               {{"CallID1", "7022"},
                                                                {"UserInfo1", "pbx:200"},
                                                                {"CallID2", "7023"},
                                                                {"UserInfo2", "pbx:219"}}})}}})));
        rules.push_back(Rule("transfercall", json::array({LegReported("$id", 0)})));
        rules_ = rules;
        StartExchange(scenario);
        StartConsole({"201", "202"});
        SignIn();
        OwnPresence("Online");
        ASSERT_TRUE(ProcessUntil([&] { return !DialerButton(DialerId::kDnd).IsDisabled(); }));
        Frame().activateWindow();
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &Frame(); }));
    }

    // Tia's call rang the operator's telephone and she answered it there: the console splits it.
    void TiaAnsweredOnTheTelephone() {
        OwnDialog(2);
        ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 1; })) << Status();
        OwnDialog(4);
        ASSERT_TRUE(WaitDocument({{"method", "splitcall"}}).has_value());
        ASSERT_TRUE(ProcessUntil([&] {
            CallLock local(Frame().CallManager()->FindCallRecord(7022));
            return local && local->guiId == 0;
        })) << Status();
    }
    // F4, the target, F4: a blind transfer, carried out by the pane's timer, run here at once.
    void TransferBlindTo(const std::string& target) {
        Press(Qt::Key_F4);
        ASSERT_TRUE(ProcessUntil([&] { return Box().isVisible(); })) << Status();
        TypeDigits(target);
        Press(Qt::Key_F4);
        ASSERT_TRUE(ProcessUntil(
            [&] { return Dialer().DialerTimers().IsRunning(DialerCore::kTimerTransfer); }));
        Dialer().DialerTimers().Kill(DialerCore::kTimerTransfer);
        Dialer().OnDialerTimer(DialerCore::kTimerTransfer);
    }
    static QString Words(std::initializer_list<QString> parts) {
        QString text;
        for (const QString& part : parts) {
            if (!text.isEmpty()) {
                text += text.endsWith('.') ? " " : ". ";
            }
            text += part;
        }
        return text;
    }
    int Told(const QString& notice) const { return spoken.Count(notice); }
    std::string All() const { return spoken.List(); }

    // The operator calls number on a slot of its own; the placed leg's id.
    std::string CallOnNewSlot(const std::string& number) {
        for (char c : number) {
            QWidget* target = Box().isVisible() ? static_cast<QWidget*>(Box().Inner())
                                                : static_cast<QWidget*>(&Dialer());
            QTest::keyClick(target, c);
        }
        QTest::keyClick(Box().Inner(), Qt::Key_Return);
        const std::string leg = PlacedCall("tel:" + number);
        EXPECT_TRUE(ProcessUntil([&] {
            CallLock record(Frame().CallManager()->FindCallRecord(std::stoull(leg)));
            return record && record->state == ::LegState::Joined;
        })) << Status();
        return leg;
    }
    // The line's words, its number put in.
    static QString Line(const char* words, int line, const QString& party = QString()) {
        QString text = QString::fromUtf8(words).arg(line);
        return party.isEmpty() ? text : text.arg(party);
    }
    QString Accessible(const char* label) const {
        auto* shown = Dialer().findChild<CLabel*>(label);
        return shown->isVisible()
                   ? QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name)
                   : QString();
    }

    SpokenNotices spoken;
    json rules_;
};

// A call that rang the operator's telephone is transferred blind as one she dialled: the
// exchange asked to transfer Tia's leg, and its start at the target is heard as the transfer's
// success, with the target, once.
TEST_P(PhoneLines, ABlindTransferOfACallThatRangTheTelephoneIsToldDone) {
    const LineWords& words = GetParam();
    TiaAnsweredOnTheTelephone();
    QCoreApplication::processEvents();
    spoken.said.clear();
    const int since = exchange.NextIndex();
    TransferBlindTo("202");
    const auto transfer = WaitDocument({{"method", "transfercall"}}, since);
    ASSERT_TRUE(transfer.has_value());
    EXPECT_EQ(transfer->id, "7023");
    EXPECT_EQ(transfer->params.at(1), "tel:202");
    ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0; })) << Status();
    const QString done = Words(
        {QString::fromUtf8(words.succeeded), "Ext 202", "202", QString::fromUtf8(words.status)});
    ASSERT_TRUE(ProcessUntil([&] { return Told(done) == 1; })) << All();
    QCoreApplication::processEvents();
    const QString transferring = Words({QString::fromUtf8(words.transferring), "Ext 202", "202"});
    EXPECT_EQ(Told(transferring), 1) << All();
    EXPECT_EQ(spoken.said.back(), done) << All();
    // The own telephone's call ends once its legs have gone: nothing more is told.
    OwnDialog(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(Told(done), 1) << All();
    EXPECT_EQ(spoken.said.back(), done) << All();
}

// The target of a blind transfer is busy: the exchange ends Tia's leg with the error, and the
// operator hears that the transfer failed and why, with the target, instead of only the line's
// presence.
TEST_P(PhoneLines, ABlindTransferThatFailsAtTheTargetIsToldWithItsCause) {
    const LineWords& words = GetParam();
    json rules = rules_;
    rules.insert(rules.begin(),
                 Rule("transfercall", json::array({{{"method", kCallService + "callstatechanged"},
                                                    {"params", json::array({"$id", 6, 0})}}})));
    ASSERT_TRUE(exchange.Configure({{"rules", rules}}));
    TiaAnsweredOnTheTelephone();
    QCoreApplication::processEvents();
    spoken.said.clear();
    TransferBlindTo("202");
    ASSERT_TRUE(ProcessUntil([&] { return CallCount() == 0; })) << Status();
    const QString failed =
        Words({QString::fromUtf8(words.failed), "Ext 202", "202", QString::fromUtf8(words.status)});
    ASSERT_TRUE(ProcessUntil([&] { return Told(failed) == 1; })) << All();
    QCoreApplication::processEvents();
    EXPECT_EQ(spoken.said.back(), failed) << All();
}

// Carl (203) talks on line 1; the operator calls Ann (201), who answers on line 2: the console
// holds nobody, so a reader hears that Carl stays connected. Ctrl and a line's number tell the
// line with its call and the other connected one, again when the line is already shown; a free
// line is told free and shown free, and the hang-up key there says it has no call to end and
// ends nothing.
TEST_P(PhoneLines, TheLineKeysTellTheLineItsCallAndTheOtherCallsConnected) {
    const LineWords& words = GetParam();
    const QString established = QString::fromUtf8(words.established);
    CallOnNewSlot("203");
    QCoreApplication::processEvents();
    spoken.said.clear();
    CallOnNewSlot("201");
    const QString carl = Line(words.also, 1, "203");
    const QString ann = Line(words.also, 2, "Ext 201. 201");
    const QString second = Words({established, "Ext 201", "201", carl});
    ASSERT_TRUE(ProcessUntil([&] { return Told(second) == 1; })) << All();
    ASSERT_EQ(Dialer().Core().GetActiveGuiID(), 1);

    struct Step {
        int key;  // the line's number
        QString told;
        const char* status;  // the status label shown after, empty for the call's
        QString number;
    };
    const Step steps[] = {
        {1, Words({Line(words.line, 1), established, "203", ann}), words.established, "203"},
        {1, Words({Line(words.line, 1), established, "203", ann}), words.established, "203"},
        {2, Words({Line(words.line, 2), established, "Ext 201", "201", carl}), words.established,
         "201"},
        {2, Words({Line(words.line, 2), established, "Ext 201", "201", carl}), words.established,
         "201"},
        {3, Words({Line(words.free, 3), carl, ann}), words.status, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("Ctrl+" + std::to_string(step.key));
        spoken.said.clear();
        Press(Qt::Key_0 + step.key, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(All(), "\n  " + step.told.toStdString());
        EXPECT_EQ(Dialer().Core().GetActiveGuiID(), step.key - 1);
        EXPECT_EQ(Accessible("dialerStatus"), QString::fromUtf8(step.status));
        EXPECT_EQ(Accessible("dialerNumber"), step.number);
    }

    spoken.said.clear();
    const int since = exchange.NextIndex();
    Press(Qt::Key_F3);
    // The key clicks the button as the pointer would, the button's press shown for a moment.
    ASSERT_TRUE(ProcessUntil([&] { return !spoken.said.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(All(), "\n  " + Line(words.noCall, 3).toStdString());
    EXPECT_TRUE(exchange.Documents({{"method", "closecall"}}, since).empty());
    EXPECT_EQ(CallCount(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Languages, PhoneLines,
                         ::testing::Values(LineWords{{"English", "en_US.UTF-8", 1033},
                                                     "Transferring...",
                                                     "Transfer succeeded",
                                                     "Call established",
                                                     "Status: Online",
                                                     "Line %1",
                                                     "Line %1 is free",
                                                     "No call on line %1 to end",
                                                     "Line %1 also connected: %2",
                                                     "Transfer failed: Line Busy"},
                                           LineWords{{"French", "fr_FR.UTF-8", 1036},
                                                     "Transfert en cours...",
                                                     "Transfert réussi",
                                                     "Appel établi",
                                                     "Statut\u00a0: En ligne",
                                                     "Ligne %1",
                                                     "La ligne %1 est libre",
                                                     "Aucun appel à terminer sur la ligne %1",
                                                     "Ligne %1 aussi en communication\u00a0: %2",
                                                     "Échec du transfert\u00a0: Ligne occupée"}),
                         [](const ::testing::TestParamInfo<LineWords>& info) {
                             return std::string(info.param.language.name);
                         });

}  // namespace
