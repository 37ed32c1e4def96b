// What the settings page that downloads the extension list relies on, played by a stand-in page
// on a window thread of its own: its call control made with the page's window, a worker that
// signs in and posts WM_CC_CONNECTED, the subscription whose id comes back in the headers, the
// four messages the page handles, and the records of any other message freed without it.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CallsTestSupport.h"
#include "callcontrol/CCallControl.h"
#include "callcontrol/CallControlCodes.h"
#include "callcontrol/CallEventHeader.h"
#include "callcontrol/ExtListEvent.h"
#include "callcontrol/IntPairEvent.h"
#include "link/DisconnectCause.h"
#include "platform/LoopThread.h"
#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"
#include "support/TestExchange.h"

namespace extension_download_page_test {

using namespace calls_test;

namespace {

class DownloadPage {
public:
    explicit DownloadPage(Clock& clock)
        : thread_(clock),
          window_(thread_.Loop(), [this](Message& message) { return Handle(message); }),
          control_(window_.Handle(), 0, clock) {}
    // The loop stops before the members go: a timer of the page may still be due, and its
    // handler writes them.
    ~DownloadPage() {
        if (worker_.joinable()) {
            worker_.join();
        }
        thread_.Stop();
    }

    // The page's worker: signs in and tells the page.
    void Connect(uint16_t port) {
        worker_ = std::thread([this, port] {
            if (control_.Login("127.0.0.1", port, 20, kUser, kPassword)) {
                window_.Handle().Post(WM_CC_CONNECTED);
            }
        });
    }

    CCallControl& Control() { return control_; }

    std::string Status() {
        std::lock_guard lock(mutex_);
        return status_;
    }
    uint64_t Subscription() {
        std::lock_guard lock(mutex_);
        return subscription_;
    }
    std::vector<std::string> Extensions() {
        std::lock_guard lock(mutex_);
        return extensions_;
    }
    bool WaitUnhandled(MessageCode code) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::find(unhandled_.begin(), unhandled_.end(), code) != unhandled_.end();
        });
    }
    bool WaitStatus(const std::string& status) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return status_ == status; });
    }

private:
    int64_t Handle(Message& message) {
        std::lock_guard lock(mutex_);
        switch (message.code) {
            case WM_CC_CONNECTED:
                status_ = "Retrieving extensions list";
                window_.SetTimer(1, std::chrono::milliseconds(60000));
                window_.SetTimer(2, std::chrono::milliseconds(800));
                subscription_ = control_.SubscribeExtList();
                break;
            case WM_CC_DISCONNECTED:
                status_ = DisconnectCauseText(static_cast<int32_t>(message.wParam));
                break;
            case WM_CC_SUBSCRIBED: {
                const auto* header = message.header.Get<CallEventHeader>();
                const auto* result = message.payload.Get<IntPairEvent>();
                if (header != nullptr && result != nullptr && result->first == 0 &&
                    header->id == subscription_) {
                    status_ = "ERROR: Subscription failed";
                    control_.Disconnect();
                }
                break;
            }
            case WM_CC_EXT_LIST:
                if (auto list = message.payload.Take<ExtListEvent>()) {
                    for (const ExtListEntry& entry : list->entries) {
                        extensions_.push_back(entry.ext);
                    }
                    status_ = "Done";
                }
                break;
            default:
                // Every other code: its records are freed with the message.
                unhandled_.push_back(message.code);
                break;
        }
        changed_.notify_all();
        return 0;
    }

    LoopThread thread_;
    MessageTarget window_;
    CCallControl control_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string status_;
    uint64_t subscription_ = 0;
    std::vector<std::string> extensions_;
    std::vector<MessageCode> unhandled_;
};

class ExtensionDownloadPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = Json(R"({"users": {"200": "secret"}})");
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
    }

    TestExchange exchange_;
    ManualClock clock_;
};

TEST_F(ExtensionDownloadPageTest, ListArrivesOnThePagesSubscription) {
    DownloadPage page(clock_);
    const int since = exchange_.NextIndex();
    page.Connect(exchange_.Port());
    ASSERT_TRUE(page.WaitStatus("Retrieving extensions list"));
    auto subscribe = exchange_.WaitDocument({{"method", "subscribe"}}, since);
    ASSERT_TRUE(subscribe.has_value());
    EXPECT_EQ(subscribe->id, std::to_string(page.Subscription()));
    const std::string list = R"([")" + subscribe->id + R"(", [
        {"Ext": "201", "Display": "Ann", "SipAddress": "", "Type": 1, "Line": 0},
        {"Ext": "202", "Display": "Bob", "SipAddress": "", "Type": 1, "Line": 0}]])";
    ASSERT_TRUE(
        exchange_.Notify("Services.CallProcessingService.extlistarrived", Json(list.c_str())));
    ASSERT_TRUE(page.WaitStatus("Done"));
    EXPECT_EQ(page.Extensions(), (std::vector<std::string>{"201", "202"}));
}

TEST_F(ExtensionDownloadPageTest, RefusedSubscriptionEndsTheLink) {
    ASSERT_TRUE(exchange_.Configure(
        Json(R"({"rules": [{"method": "subscribe", "action": "answer", "values": [false, 3]}]})")));
    DownloadPage page(clock_);
    page.Connect(exchange_.Port());
    // The page disconnects on its own thread; the end reaches it as a posted message.
    ASSERT_TRUE(page.WaitStatus("Disconnected"));
    EXPECT_EQ(page.Control().GetLinkState(), LinkState::Idle);
}

TEST_F(ExtensionDownloadPageTest, MessagesThePageDoesNotHandleAreFreedForIt) {
    ASSERT_TRUE(
        exchange_.Configure(Json(R"({"rules": [{"method": "subscribe", "action": "silent"}]})")));
    DownloadPage page(clock_);
    const int since = exchange_.NextIndex();
    page.Connect(exchange_.Port());
    ASSERT_TRUE(page.WaitStatus("Retrieving extensions list"));
    ASSERT_TRUE(exchange_.WaitDocument({{"method", "subscribe"}}, since));
    // The unanswered subscription fails after the request time-out: WM_CC_REQUEST_FAILED, which
    // the page has no use for (the sanitizer build would show its records leak).
    clock_.Advance(std::chrono::seconds(21));
    ASSERT_TRUE(page.WaitUnhandled(WM_CC_REQUEST_FAILED));
    EXPECT_EQ(page.Status(), "Retrieving extensions list");
}

}  // namespace

}  // namespace extension_download_page_test
