// The phone-control pane over the call manager, signed in to the test exchange on loopback: an
// operator types a number and dials, the exchange answers, the other party is held while a
// transfer target is asked for and given back, the call is transferred, and a second call is
// hung up; the pane's texts are checked at each step. Timers run on a manual clock.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "DialerCoreFixture.h"
#include "controls/CHalyxButton.h"
#include "controls/CHalyxCustomEdit.h"
#include "controls/CLabel.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CHalyxDialer.h"
#include "support/TestExchange.h"
#include "tests/support/PumpUntil.h"

namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;

constexpr int kWaitMs = 20000;

// Counts the barrier notifications that follow each scripted report.
class Barrier : public CallManagerListener {
public:
    void OnMwiListArrived(const MwiInfoList&) override { ++count; }
    int count = 0;
};

class DialerExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = json::parse(R"({"users": {"201": "secret"},
            "rules": [{"method": "getcallguid", "action": "answer", "values": ["guid-$id"]}]})");
        ASSERT_TRUE(exchange.Start(options)) << exchange.LastError();
        HudConfig& hud = config.GetHudConfig();
        SetOperator(hud);
        hud.serverAddress = "127.0.0.1";
        hud.serverPort = exchange.Port();
        hud.password = "secret";
        hud.requestTimeout = 20;
        ASSERT_TRUE(manager.Create(loop, shell, config));
        manager.SetMediaFolder("/nonexistent/");
        dialer = std::make_unique<CHalyxDialer>(manager, loop, &config, nullptr, nullptr);
        shell.core = dialer.get();
        manager.AddListener(*dialer);
        manager.AddListener(barrier);
        manager.Connect();
        ASSERT_TRUE(Pump([&] { return manager.Connection().IsConnected(); }));
        ShowPaneOnline(*dialer, ownPhone);
    }
    void TearDown() override {
        EndCommands(manager, clock);
        manager.DestroyAllCalls();
        shell.core = nullptr;
        dialer.reset();
    }

    bool Pump(const std::function<bool()>& done) {
        return test_support::PumpUntil(loop, done, kWaitMs);
    }
    // Waits for the console's next call placement and names its call id.
    void Placed(const std::string& name, const std::string& destination) {
        auto doc = exchange.WaitDocument({{"method", "createcall"}}, nextPlacement_, kWaitMs);
        ASSERT_TRUE(doc) << "no call placed for " << name;
        nextPlacement_ = doc->index + 1;
        ids_[name] = doc->id;
        EXPECT_EQ(doc->params[2].get<std::string>(), destination);
    }
    // The exchange reports a leg's state, then a barrier; returns once both were handled.
    void State(const std::string& name, int state) {
        const int expected = barrier.count + 1;
        json documents =
            json::array({json{{"method", kCallService + "callstatechanged"},
                              {"params", json::array({ids_.at(name), state, 0})}},
                         json{{"method", kCallService + "mwilistarrived"},
                              {"params", json::parse(R"(["1", [{"Type": 5, "NewMsg": 0, "OldMsg": 0,
                                           "NewUrgentMsg": 0, "OldUrgentMsg": 0}]])")}}});
        ASSERT_TRUE(exchange.Send(documents));
        ASSERT_TRUE(Pump([&] { return barrier.count >= expected; }));
    }
    // Waits until the exchange has received the request.
    void Received(const std::string& verb, const std::string& name, const std::string& second) {
        const std::string id = ids_.at(name);
        ASSERT_TRUE(Pump([&] {
            for (const RecordedDocument& doc : exchange.Documents({{"method", verb}})) {
                if (doc.id == id &&
                    (second.empty() ||
                     (doc.params.size() > 1 && doc.params[1].get<std::string>() == second))) {
                    return true;
                }
            }
            return false;
        })) << verb
            << " " << name << " " << second;
    }
    std::string Id(const std::string& name) { return ids_.at(name); }

    void Type(const std::string& text) {
        for (char c : text) {
            QWidget* target = Box()->isVisible() ? static_cast<QWidget*>(Box()->Inner())
                                                 : static_cast<QWidget*>(dialer.get());
            QTest::keyClick(target, c);
        }
    }
    void Key(Qt::Key key) { QTest::keyClick(Box()->Inner(), key); }
    void Click(int id) {
        QTest::mouseClick(dialer->findChild<CHalyxButton*>(QString("dialerButton%1").arg(id)),
                          Qt::LeftButton);
    }
    // The transfer is carried out by timer 102, run here at once.
    void RunTransferTimer() {
        ASSERT_TRUE(dialer->DialerTimers().IsRunning(DialerCore::kTimerTransfer));
        dialer->DialerTimers().Kill(DialerCore::kTimerTransfer);
        dialer->OnDialerTimer(DialerCore::kTimerTransfer);
        loop.RunUntilIdle();
    }
    CAddressTextBox* Box() { return dialer->findChild<CAddressTextBox*>("dialerAddress"); }
    std::string Label(const char* name) {
        CLabel* label = dialer->findChild<CLabel*>(name);
        return label->isVisible() ? label->Text().toStdString() : "<hidden>";
    }
    std::string Status() { return Label("dialerStatus"); }
    bool Enabled(int id) {
        return !dialer->findChild<CHalyxButton*>(QString("dialerButton%1").arg(id))->IsDisabled();
    }

    // Dials the number and brings the call to the join: local leg L, remote leg R.
    void DialAndAnswer(const std::string& number, const std::string& local,
                       const std::string& remote) {
        Type(number);
        EXPECT_EQ(Status(), "Enter phone number");
        Key(Qt::Key_Return);
        EXPECT_EQ(Status(), "Calling...");
        EXPECT_EQ(Label("dialerNumber"), number);
        Placed(local, "pbx:201");
        State(local, 0);
        EXPECT_EQ(Status(), "Calling to local phone");
        State(local, 1);
        EXPECT_EQ(Status(), "Waiting for local pickup");
        State(local, 2);
        Placed(remote, "tel:" + number);
        State(remote, 0);
        EXPECT_EQ(Status(), "Calling...");
        State(remote, 1);
        EXPECT_EQ(Status(), "Ringing...");
        State(remote, 2);
        Received("joincalls", local, Id(remote));
        State(local, 4);
        State(remote, 4);
        EXPECT_EQ(Status(), "Call established");
        EXPECT_EQ(Label("dialerDuration"), "0:00:00");
        EXPECT_TRUE(Enabled(DialerId::kTransfer));
        EXPECT_TRUE(Enabled(DialerId::kHangUp));
    }

    ManualClock clock;
    HeadlessLoop loop{clock};
    WinConfig config{static_cast<WinProfile*>(nullptr)};
    DialerShell shell;
    Barrier barrier;
    TestExchange exchange;
    CCallManager manager{clock};
    WatchedPhone ownPhone;
    std::unique_ptr<CHalyxDialer> dialer;
    int nextPlacement_ = 0;
    std::map<std::string, std::string> ids_;
};

TEST_F(DialerExchangeTest, DialHoldRetrieveTransferAndHangUp) {
    DialAndAnswer("300", "L", "R");

    // Hold: the transfer button puts the other party on hold while a target is asked for.
    Click(DialerId::kTransfer);
    EXPECT_EQ(Status(), "Transfer: enter the number to transfer to");
    EXPECT_TRUE(Box()->isVisible());
    {
        CallLock held(manager.FindCallRecord(std::stoull(Id("R"))));
        ASSERT_TRUE(held);
        EXPECT_EQ(held->holdState, HoldState::AcceptOn);
    }
    // Retrieve: Esc gives the call back as it was.
    Key(Qt::Key_Escape);
    RunTransferTimer();
    EXPECT_EQ(Status(), "Call established");
    EXPECT_EQ(Label("dialerNumber"), "300");
    EXPECT_FALSE(Box()->isVisible());
    {
        CallLock held(manager.FindCallRecord(std::stoull(Id("R"))));
        ASSERT_TRUE(held);
        EXPECT_EQ(held->holdState, 0);
    }

    // Transfer: a target typed, and the transfer button pressed again.
    Click(DialerId::kTransfer);
    Type("320");
    Click(DialerId::kTransfer);
    RunTransferTimer();
    EXPECT_EQ(Label("dialerNumber"), "320");
    Received("unjoincalls", "L", Id("R"));
    State("R", 5);
    Received("transfercall", "R", "tel:320");
    State("L", 5);
    Received("closecall", "L", "");
    State("R", 0);
    EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    EXPECT_EQ(Status(), "Status: Online");
    EXPECT_EQ(dialer->Core().Slot(0).free, 1);

    // A second call, ended by the operator.
    DialAndAnswer("310", "L2", "R2");
    Key(Qt::Key_Escape);
    Received("closecall", "L2", "");
    Received("closecall", "R2", "");
    EXPECT_EQ(manager.Calls().CountCallRecords(), 0u);
    EXPECT_EQ(Status(), "Status: Online");
    EXPECT_EQ(Label("dialerNumber"), "<hidden>");
    EXPECT_TRUE(Enabled(DialerId::kDnd));
}

}  // namespace
