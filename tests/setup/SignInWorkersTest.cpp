// The wizard's sign-in workers and their owner, against the test exchange: the owner's thread is
// never held up by the end of a worker's link, and the end of the owner joins every worker.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "HangBreaker.h"
#include "callcontrol/CCallControl.h"
#include "callcontrol/CallControlCodes.h"
#include "link/ExtCCManager.h"
#include "platform/LoopThread.h"
#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"
#include "setup/SignInWorkers.h"
#include "support/TestExchange.h"

namespace {

using Json = nlohmann::json;

const char kHeldCallsList[] = R"(["8100", "list of 200", []])";

// A window on a loop thread of its own that holds the calls list the exchange sends (a list
// is sent, not posted) until it is let go, or until a bound only a hang reaches has passed. The
// link's network thread stays in its send meanwhile, and so does the end of the link.
class HoldingWindow {
public:
    HoldingWindow()
        : target_(std::make_unique<MessageTarget>(thread_.Loop(), [this](Message& message) {
              if (message.code == WM_CC_CALLS_LIST) {
                  Hold();
              }
              message.header.Reset();
              message.payload.Reset();
              return int64_t{0};
          })) {}
    ~HoldingWindow() {
        LetGo();
        target_.reset();
        thread_.Stop();
    }

    TargetHandle Handle() const { return target_->Handle(); }
    bool WaitHolding() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return holding_; });
    }
    bool IsHolding() {
        std::lock_guard<std::mutex> lock(mutex_);
        return holding_ && !letGo_ && !gaveUp_;
    }
    // Lets the list go; true when the window had let it go by itself at its bound.
    bool LetGo() {
        std::lock_guard<std::mutex> lock(mutex_);
        letGo_ = true;
        changed_.notify_all();
        return gaveUp_;
    }

private:
    void Hold() {
        std::unique_lock<std::mutex> lock(mutex_);
        holding_ = true;
        changed_.notify_all();
        if (!changed_.wait_for(lock, std::chrono::seconds(30), [this] { return letGo_; })) {
            gaveUp_ = true;
        }
    }

    LoopThread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool letGo_ = false;
    bool gaveUp_ = false;
    std::unique_ptr<MessageTarget> target_;
};

// Waits for the condition itself, within a bound only a hang reaches.
template <class Condition>
bool WorkersWaitUntil(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

class SignInWorkersTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = Json::parse(R"({"users": {"200": "secret"}})");
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
    }

    // A call control signed in to the exchange, posting to window; the link's number.
    std::shared_ptr<CCallControl> SignedIn(TargetHandle window, int& link) {
        const int since = exchange_.NextIndex();
        auto control = std::make_shared<CCallControl>(std::move(window), 0);
        EXPECT_TRUE(control->Login("127.0.0.1", exchange_.Port(), 20, "200", "secret"));
        const auto signIn = exchange_.WaitDocument({{"method", "sauthenticate"}}, since);
        link = signIn ? signIn->link : -1;
        return control;
    }

    TestExchange exchange_;
};

// A worker ends with the last share of a call control whose link's network thread is held in a
// send to its window: the end of that link waits, and the owner's next call must not wait with it.
TEST_F(SignInWorkersTest, TheOwnersCallsReturnWhileAWorkersLinkIsStillEnding) {
    HoldingWindow window;
    SignInWorkers workers;
    int link = 0;
    std::shared_ptr<CCallControl> control = SignedIn(window.Handle(), link);
    ASSERT_TRUE(exchange_.Notify("Services.CallProcessingService.callslistarrived",
                                 Json::parse(kHeldCallsList)));
    ASSERT_TRUE(window.WaitHolding()) << "the list never reached the window";

    const int live = ExtCCManager::LiveClients();
    workers.Start(std::move(control), [] {});
    ASSERT_TRUE(WorkersWaitUntil([&] { return ExtCCManager::LiveClients() < live; }))
        << "the worker never began to end its call control";

    // The owner's thread starts the next sign-in meanwhile.
    workers.Start(std::make_shared<CCallControl>(TargetHandle(), 0), [] {});
    EXPECT_TRUE(window.IsHolding()) << "the first link was no longer ending";
    EXPECT_FALSE(window.LetGo()) << "the owner waited for the end of a worker's link";

    workers.EndAll(std::chrono::seconds(20));
    EXPECT_EQ(ExtCCManager::LiveClients(), 0);
    EXPECT_TRUE(exchange_.WaitLink("closed", link).has_value());
}

// The program's end while a sign-in waits for the exchange's answer on a clock that stands
// still, so that only a cancel ends the wait: the end cancels it, joins its worker, and returns
// with the worker's link ended.
TEST_F(SignInWorkersTest, TheEndCancelsARunningSignInAndJoinsItsWorker) {
    ASSERT_TRUE(exchange_.Configure(Json::parse(R"({"signin": "stall"})")));
    ManualClock clock;
    SignInWorkers workers;
    bool signedIn = true;
    const int since = exchange_.NextIndex();
    auto control = std::make_shared<CCallControl>(TargetHandle(), 0, clock);
    const uint16_t port = exchange_.Port();
    workers.Start(control, [control, port, &signedIn] {
        signedIn = control->Login("127.0.0.1", port, 20, "200", "secret");
    });
    control.reset();
    const auto held = exchange_.WaitDocument({{"method", "sauthenticate"}}, since);
    ASSERT_TRUE(held.has_value());

    bool waited = false;
    {
        HangBreaker breaker(exchange_, held->link);
        workers.EndAll(std::chrono::seconds(20));
        waited = breaker.CloseReturned();
    }
    EXPECT_FALSE(waited) << "the end waited for the exchange";
    EXPECT_FALSE(signedIn);
    EXPECT_EQ(ExtCCManager::LiveClients(), 0) << "the worker's link outlived the end";
    EXPECT_TRUE(exchange_.WaitLink("closed", held->link).has_value());
}

}  // namespace
