// A consultative transfer in the running console: the operator talks to Ann, holds her while
// consulting Bob, then joins the two and leaves. Afterwards the phone pane lets the operator
// change do-not-disturb again, and the two cards name each other as partner.
#include <QTest>
#include <string>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "calls/CallTable.h"
#include "calls/watch/WatchedPhone.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "shell/CAddressTextBox.h"
#include "shell/CHalyxButton.h"
#include "shell/CHalyxCustomEdit.h"
#include "shell/CLabel.h"
#include "shell/CMainFrame.h"
#include "views/CCardListCtrl.h"
#include "views/CHalyxCard.h"
#include "views/CHalyxWatchView.h"

namespace {

using nlohmann::json;

class ConsultativeTransfer : public WholeProgram {
protected:
    CHalyxButton& Button(int id) const { return DialerButton(id); }
    bool Enabled(int id) const { return !Button(id).IsDisabled(); }
    void Click(int id) { QTest::mouseClick(&Button(id), Qt::LeftButton); }
    CAddressTextBox& Box() const { return *Dialer().findChild<CAddressTextBox*>("dialerAddress"); }
    void Type(const std::string& text) {
        for (char c : text) {
            QWidget* target = Box().isVisible() ? static_cast<QWidget*>(Box().Inner())
                                                : static_cast<QWidget*>(&Dialer());
            QTest::keyClick(target, c);
        }
    }
    std::string Status() const {
        return Dialer().findChild<CLabel*>("dialerStatus")->Text().toStdString();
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
    StartExchange(LegsAsTheExchangeRunsThem());
    StartConsole({"201", "202"});
    SignIn();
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
    ASSERT_EQ(Status(), "Enter phone number");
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

}  // namespace
