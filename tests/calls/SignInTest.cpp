// Connecting and signing in against the test exchange: the outcomes of the sign-in, the connect
// failures and their causes, disconnecting, and what the traces may never contain.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "CallsTestSupport.h"
#include "platform/ManualClock.h"
#include "protocol/MethodTable.h"
#include "support/TestExchange.h"

namespace sign_in_test {

using namespace calls_test;

namespace {

class SignInTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = Json(R"({"users": {"200": "secret"}})");
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
    }

    TestExchange exchange_;
    RecordingOwner owner_;
};

TEST_F(SignInTest, OutcomesOfTheSignIn) {
    struct Row {
        const char* name;
        const char* signin;  // how the exchange answers
        const char* password;
        bool ok;
        int cause;  // reported when the link ends (-1: the link stays)
    };
    const Row rows[] = {
        {"digest accepted", "check", kPassword, true, -1},
        {"wrong password refused", "check", "guess", false, 1},
        {"refused", "refuse", kPassword, false, 1},
        {"faulted", "fault", kPassword, false, 0},
        {"silent", "silent", kPassword, false, 0},
        {"closed by the exchange", "close", kPassword, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(exchange_.Configure({{"signin", row.signin}}));
        ManualClock clock;
        RecordingOwner owner;
        ExtCCManager client(&owner, clock);
        const int since = exchange_.NextIndex();
        auto connected = std::async(std::launch::async, [&] {
            return Connect(client, exchange_.Port(), 20, "127.0.0.1", row.password);
        });
        auto signIn = exchange_.WaitDocument({{"method", "sauthenticate"}}, since);
        ASSERT_TRUE(signIn.has_value());
        EXPECT_EQ(signIn->record["signin"]["user"], kUser);
        EXPECT_EQ(signIn->record["signin"]["digest_ok"], std::string(row.password) == kPassword);
        EXPECT_EQ(signIn->record["signin"]["time_ok"], true);
        if (std::string(row.signin) == "silent") {
            // Nothing comes: the sign-in wait ends on the client's clock.
            ASSERT_TRUE(WaitUntil([&] {
                clock.Advance(std::chrono::milliseconds(ExtCCManager::kSignInWaitMs));
                return connected.wait_for(std::chrono::milliseconds(20)) ==
                       std::future_status::ready;
            }));
        }
        EXPECT_EQ(connected.get(), row.ok);
        if (row.ok) {
            EXPECT_EQ(client.GetLinkState(), LinkState::Ready);
            EXPECT_TRUE(owner.Events("disconnected").empty());
            ASSERT_TRUE(client.Disconnect());
            ASSERT_TRUE(owner.WaitFor("disconnected"));
            EXPECT_EQ(owner.Events("disconnected")[0].code, 3);
        } else {
            // A link that was not signed in ends at once, and the owner learns why.
            EXPECT_EQ(client.GetLinkState(), LinkState::Idle);
            ASSERT_TRUE(owner.WaitFor("disconnected"));
            EXPECT_EQ(owner.Events("disconnected").size(), 1u);
            EXPECT_EQ(owner.Events("disconnected")[0].code, row.cause);
        }
        EXPECT_TRUE(exchange_.WaitLink("closed", signIn->link).has_value());
    }
}

// A name no resolver can resolve: its first label is longer than the 63 bytes a label may have,
// so the lookup fails on this machine without asking any name server.
constexpr char kUnresolvable[] =
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.invalid";
static_assert(sizeof kUnresolvable - 1 - sizeof ".invalid" + 1 == 64);

TEST_F(SignInTest, ConnectFailuresReportTheirCause) {
    const RefusingPort refusing;
    const uint16_t closedPort = refusing.Port();

    struct Row {
        const char* name;
        const char* host;
        uint16_t port;
        bool secure;
        int cause;
    };
    const Row rows[] = {
        {"host does not resolve", kUnresolvable, 4849, false, 7},
        {"refused connect (restarting exchange)", "127.0.0.1", closedPort, false, 8},
        {"refused secure connect", "127.0.0.1", closedPort, true, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingOwner owner;
        ExtCCManager client(&owner);
        client.SetSecureConnection(row.secure);
        const SignIn signIn = SignIn::For(kUser, kPassword);
        EXPECT_FALSE(
            client.SConnect(row.host, row.port, 5, signIn.user, signIn.time, signIn.digest));
        ASSERT_TRUE(owner.WaitFor("disconnected"));
        EXPECT_EQ(owner.Events("disconnected").size(), 1u);
        EXPECT_EQ(owner.Events("disconnected")[0].code, row.cause);
        EXPECT_EQ(client.GetLinkState(), LinkState::Idle);
    }
}

// The network thread may be awake when the new link becomes its own (a client just made, or one
// whose last link has just ended) and find a refused connect before SConnect waits: the sign-in
// must still be released by that failure, whichever comes first. On a clock that never moves,
// its own time-out never comes, so only the failure can end the wait.
TEST_F(SignInTest, AConnectFailureFoundBeforeTheSignInWaitStillReleasesIt) {
    const RefusingPort refusing;
    ManualClock clock;
    RecordingOwner owner;
    ExtCCManager client(&owner, clock);
    std::atomic<bool> returned{false};
    bool connected = true;
    std::thread connecting([&] {
        connected = Connect(client, refusing.Port(), 5);
        returned = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return returned.load(); }))
        << "SConnect waits for a sign-in that the failed link never released";
    // Ends a wait the failure did not end, so that a fault fails the test instead of hanging it.
    EXPECT_TRUE(WaitUntil([&] {
        clock.Advance(std::chrono::seconds(1));
        return returned.load();
    }));
    connecting.join();
    EXPECT_FALSE(connected);
    ASSERT_EQ(owner.Events("disconnected").size(), 1u);
    EXPECT_EQ(owner.Events("disconnected")[0].code, 8) << "a refusal is told as one";
    EXPECT_EQ(client.GetLinkState(), LinkState::Idle);
}

TEST_F(SignInTest, DisconnectEndsTheLinkWithoutFailingRequests) {
    ExtCCManager client(&owner_);
    EXPECT_TRUE(client.Disconnect()) << "an idle client disconnects at once";
    EXPECT_TRUE(owner_.Events().empty());

    ASSERT_TRUE(
        exchange_.Configure(Json(R"({"rules": [{"method": "closecall", "action": "silent"}]})")));
    ASSERT_TRUE(Connect(client, exchange_.Port()));
    EXPECT_FALSE(Connect(client, exchange_.Port())) << "a second connect needs an idle link";
    const int since = exchange_.NextIndex();
    client.Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 42)));
    ASSERT_TRUE(exchange_.WaitDocument({{"method", "closecall"}, {"id", "42"}}, since));

    EXPECT_TRUE(client.Disconnect());
    EXPECT_EQ(client.GetLinkState(), LinkState::Idle);
    ASSERT_TRUE(owner_.WaitFor("disconnected"));
    EXPECT_EQ(owner_.Events("disconnected")[0].code, 3);
    EXPECT_TRUE(owner_.Events("failed").empty()) << "a local close reports no request";
    auto closed = exchange_.WaitLink("closed", 1);
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ((*closed)["closed_by"], "peer");

    // The same client connects again on a new link.
    ASSERT_TRUE(Connect(client, exchange_.Port()));
    EXPECT_TRUE(exchange_.WaitLink("signed_in", 2).has_value());
}

TEST_F(SignInTest, RequestsQueuedWithoutALinkNeverPrecedeTheSignIn) {
    ExtCCManager client(&owner_);
    auto stale = RequestWaiter::Create(client.GetClock());
    client.Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 42), stale));
    ASSERT_TRUE(Connect(client, exchange_.Port()));
    EXPECT_TRUE(stale->Wait(kWaitMs));
    EXPECT_FALSE(stale->Results().answered);
    // The sign-in is the first document of the link, and the stale request never follows it.
    auto first = exchange_.WaitDocument({{"kind", "call"}});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->method, "Services.CallProcessingService.sauthenticate");
    client.Enqueue(QueueEntry(MakeRequest(MethodIndex::CloseCall, 43)));
    ASSERT_TRUE(exchange_.WaitDocument({{"method", "closecall"}, {"id", "43"}}));
    EXPECT_TRUE(exchange_.Documents({{"method", "closecall"}, {"id", "42"}}).empty());
}

std::mutex traceMutex;
std::vector<std::string> traceLines;

void KeepTrace(const char* line) {
    std::lock_guard lock(traceMutex);
    traceLines.emplace_back(line);
}

TEST_F(SignInTest, TracesNeverCarryTheSignIn) {
    ExtCCManager::SetTraceSink(&KeepTrace);
    const SignIn accepted = SignIn::For(kUser, kPassword);
    const SignIn refused = SignIn::For(kUser, "guess");
    {
        ExtCCManager client(&owner_);
        EXPECT_TRUE(client.SConnect("127.0.0.1", exchange_.Port(), 20, accepted.user, accepted.time,
                                    accepted.digest));
        ASSERT_TRUE(
            exchange_.Notify("Services.CallProcessingService.nosuchverb", Json(R"(["1"])")));
        ASSERT_TRUE(exchange_.WaitDocument({{"kind", "fault"}}));
        client.Disconnect();
        EXPECT_FALSE(client.SConnect("127.0.0.1", exchange_.Port(), 20, refused.user, refused.time,
                                     refused.digest));
    }
    ExtCCManager::SetTraceSink(nullptr);
    std::lock_guard lock(traceMutex);
    ASSERT_FALSE(traceLines.empty()) << "the client traces its decisions";
    for (const std::string& line : traceLines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find(accepted.digest), std::string::npos);
        EXPECT_EQ(line.find(refused.digest), std::string::npos);
        EXPECT_EQ(line.find(kPassword), std::string::npos);
        EXPECT_EQ(line.find("sauthenticate"), std::string::npos);
        EXPECT_EQ(line.find("<methodCall>"), std::string::npos);
    }
}

}  // namespace

}  // namespace sign_in_test
