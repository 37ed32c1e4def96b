// The watch view behind a real call manager signed in to the test exchange on loopback: the
// exchange grants the subscriptions and reports the dialogs of a watched extension, and the
// extension's card follows them from idle to ringing, talking and idle again.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <string>

#include "calls/CCallManager.h"
#include "calls/CallManagerDoubles.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "cards/CardRequests.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "support/TestExchange.h"
#include "tests/support/PumpUntil.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

namespace {

using nlohmann::json;

// Upper bound in milliseconds for every pump and for the exchange's document wait, so a state that
// never arrives fails the test after 20 seconds instead of hanging it.
constexpr int kWaitMs = 20000;
// A flat point of the state gradient: the card's middle height, left of every text.
const QPoint kGradientPoint(40, 53);

// Fixed wall time in seconds, put on the manual clock in SetUp, so the manager and the view read a
// known time rather than the real one.
int64_t ExchangeNow() {
    return 500000;
}

// The shell of the call manager with the real watch view as its card view.
class WatchViewShell : public RecordingShell {
public:
    // Dereferences view, so view must be set before the manager first asks for its card view.
    CardViewServices& CardView() override { return *view; }
    CHalyxWatchView* view = nullptr;
};

json Ext(const std::string& ext, const std::string& display) {
    return {{"Ext", ext},
            {"Display", display},
            {"SipAddress", ext + "@127.0.0.1"},
            {"Type", 1},
            {"Line", 0}};
}

class CardExchangeTest : public ::testing::Test {
protected:
    // Sets up a test exchange that knows user 200 and grants each subscribe, then a call manager
    // configured to sign in as 200 and watch 201 with type 1. The steps run in order: the exchange
    // starts first so its port can go into the config, and the view is handed to the shell before
    // Create, since the shell's CardView dereferences it. A failed ASSERT ends SetUp early.
    void SetUp() override {
        clock_.SetWallSeconds(ExchangeNow());
        TestExchangeOptions options;
        // The one rule answers each subscribe request with the values [true, 0], the answer the
        // manager takes as a granted subscription.
        options.scenario = json::parse(R"({"users": {"200": "secret"},
            "rules": [{"method": "subscribe", "action": "answer", "values": [true, 0]}]})");
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
        HudConfig& hud = config_.GetHudConfig();
        hud.username = "200";
        hud.queueSipPhone = "200";
        hud.password = "secret";
        hud.serverAddress = "127.0.0.1";
        hud.serverPort = exchange_.Port();
        hud.requestTimeout = 20;
        WatchExtension watched;
        watched.extension = "201";
        watched.type = 1;
        hud.watchExtensions.push_back(watched);

        view_ = std::make_unique<CHalyxWatchView>([this] { return manager_.FindLine(0); });
        view_->resize(473, 400);
        CardEnvironment environment;
        environment.clock = &clock_;
        environment.config = &hud;
        view_->SetEnvironment(environment);
        view_->show();
        shell_.view = view_.get();
        ASSERT_TRUE(manager_.Create(loop_, shell_, config_));
        manager_.RefreshConfigCopy();
    }
    // The order matters: commands end first, then the manager's window goes, and only then the
    // view, which the manager reaches through the shell.
    void TearDown() override {
        EndCommands(manager_, clock_);
        manager_.DestroyWindow();
        view_.reset();
    }

    // Runs the headless loop until done returns true; returns false once kWaitMs passes without
    // that.
    bool Pump(const std::function<bool()>& done) {
        return test_support::PumpUntil(loop_, done, kWaitMs);
    }
    WatchedPhone* Phone(const std::string& ext) {
        HudLine* line = manager_.FindLine(0);
        return line != nullptr ? manager_.FindLinePhone(*line, ext) : nullptr;
    }
    // The id of the exchange's dialog subscription for the extension.
    std::string DialogSubscription(const std::string& ext) {
        // Takes the first recorded subscribe whose second parameter is 3 and whose third names the
        // extension; the empty string when none has arrived yet, which the test asserts against.
        for (const RecordedDocument& doc : exchange_.Documents({{"method", "subscribe"}})) {
            if (doc.params.size() > 2 && doc.params.at(1) == 3 &&
                doc.params.at(2).value("extension", "") == ext) {
                return doc.id;
            }
        }
        return {};
    }
    // Every dialog uses call id 77 and a remote party whose quoted display name holds an
    // ampersand; state 3, which the test sends to end the call, also carries Event 4.
    void SendDialog(const std::string& subscription, int state, int duration = 0) {
        json entry = {{"CallID", "77"},
                      {"CallType", 0},
                      {"DlgState", state},
                      {"Dir", 0},
                      {"CallState", 1},
                      {"Dur", duration},
                      {"Remote", "\"Caller & Co\" <sip:300@127.0.0.1>"},
                      {"Local", "sip:201@127.0.0.1"}};
        if (state == 3) {
            entry["Event"] = 4;
        }
        ASSERT_TRUE(exchange_.Notify(kCallService + "dlgarrived",
                                     json::array({subscription, json::array({entry})})));
    }
    // Compares red, green and blue with a tolerance of 3 each and ignores alpha, so 252 against
    // 255 still matches.
    static bool Near(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
               std::abs(qBlue(a) - qBlue(b)) <= 3;
    }

    TestExchange exchange_;
    ManualClock clock_;
    // Built from clock_, which is declared above it and so constructed first; manager_ also
    // depends on this declaration order.
    HeadlessLoop loop_{clock_};
    WinConfig config_{static_cast<WinProfile*>(nullptr)};
    WatchViewShell shell_;
    std::unique_ptr<CHalyxWatchView> view_;
    CCallManager manager_{clock_};
};

TEST_F(CardExchangeTest, DialogsOfAWatchedExtensionTurnItsCardRingingTalkingAndIdle) {
    // Index taken before Connect, so WaitDocument only considers documents the exchange records
    // from this point on.
    const int since = exchange_.NextIndex();
    manager_.Connect();
    ASSERT_TRUE(Pump([&] { return manager_.RegistrationState() == 1; }));
    auto extList = exchange_.WaitDocument({{"method", "subscribe"}}, since, kWaitMs);
    ASSERT_TRUE(extList.has_value()) << exchange_.LastError();
    // The first subscribe after signing in must carry 6 as its second parameter; the test answers
    // it by listing extensions 200 and 201.
    ASSERT_EQ(extList->params.at(1), 6);
    ASSERT_TRUE(exchange_.Notify(
        kCallService + "extlistarrived",
        json::array({extList->id, json::array({Ext("200", "Operator"), Ext("201", "Ann")})})));
    // The card exists at once; it follows the extension's dialogs once the exchange granted the
    // subscription.
    ASSERT_TRUE(Pump([&] {
        // Waits for three things together: the phone is listed, its dialog subscription is
        // answered and subscribed, and the view holds its card.
        WatchedPhone* phone = Phone("201");
        return phone != nullptr && phone->dialogAnswered != 0 && phone->dialogSubscribed != 0 &&
               view_->HasCard(*phone);
    }));
    WatchedPhone& phone = *Phone("201");
    CHalyxCard& card = *view_->List().FindCard(phone);
    // An idle card shows the near-white gradient at the sample point.
    EXPECT_TRUE(Near(card.Content().pixel(kGradientPoint), qRgb(252, 252, 252)));
    const std::string subscription = DialogSubscription("201");
    ASSERT_FALSE(subscription.empty());

    // Dialog state 1 turns the card yellow; it blinks every 500 ms and its talk timer stays off.
    SendDialog(subscription, 1);
    ASSERT_TRUE(Pump([&] {
        return Near(card.Content().pixel(kGradientPoint), qRgb(255, 255, 111));
    })) << "the card never rang";
    EXPECT_EQ(card.Timers().Interval(CHalyxCard::kBlinkTimer), 500);
    EXPECT_FALSE(card.Timers().IsRunning(CHalyxCard::kTalkTimer));

    // Dialog state 4 with a duration of 65 s turns the card green, stops the blink with its phase
    // off, and starts a one-second talk timer. The talk time and call count areas appear.
    SendDialog(subscription, 4, 65);
    ASSERT_TRUE(Pump([&] {
        return Near(card.Content().pixel(kGradientPoint), qRgb(153, 255, 153));
    })) << "the card never turned to talking";
    EXPECT_FALSE(card.Timers().IsRunning(CHalyxCard::kBlinkTimer));
    EXPECT_FALSE(card.BlinkPhase());
    EXPECT_EQ(card.Timers().Interval(CHalyxCard::kTalkTimer), 1000);
    EXPECT_FALSE(card.TalkTimeArea().isNull());
    EXPECT_FALSE(card.CallCountArea().isNull()) << "the answered call counts as active";

    SendDialog(subscription, 3);
    // The wait is on the call list emptying rather than on the colour, so the colour check that
    // follows also proves the repaint came with it.
    ASSERT_TRUE(Pump([&] { return phone.calls.empty(); }));
    EXPECT_TRUE(Near(card.Content().pixel(kGradientPoint), qRgb(252, 252, 252)));
    EXPECT_FALSE(card.Timers().IsRunning(CHalyxCard::kTalkTimer));
    EXPECT_TRUE(card.CallCountArea().isNull());
}

}  // namespace
