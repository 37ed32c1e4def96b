// The requests that return at once, as the test exchange receives them: their verb, their id
// (the call's, the subscription's, or a new one handed back) and their parameters; and the
// addresses that do not parse, which send nothing.
#include <functional>

#include <gtest/gtest.h>

#include "CallControlTestSupport.h"
#include "CallsTestSupport.h"
#include "callcontrol/CCallControl.h"
#include "support/TestExchange.h"

namespace async_requests_test {

using namespace calls_test;

namespace {

// Each test starts with a CCallControl signed in to a local TestExchange whose scenario defines
// user 200. Failing to start the exchange or to sign in stops the test, and the exchange's last
// error is shown when it cannot start.
class AsyncRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = Json(R"({"users": {"200": "secret"}})");
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
        control_ = std::make_unique<CCallControl>(TargetHandle(), 0);
        ASSERT_TRUE(control_->Login("127.0.0.1", exchange_.Port(), 20, kUser, kPassword));
    }

    TestExchange exchange_;
    std::unique_ptr<CCallControl> control_;
};

TEST_F(AsyncRequestsTest, EachRequestCarriesItsIdAndParameters) {
    struct Row {
        const char* name;
        // Sends the request; returns the id it reported (1 for the yes/no operations).
        std::function<uint64_t(CCallControl&)> send;
        const char* verb;
        // The expected id; null: the id the operation returned; "*": a new id; "": no id.
        const char* id;
        // The parameters besides the id, as JSON.
        const char* params;
    };
    // Each row sends one request and names the verb, the id and the parameters that the exchange
    // must receive.
    const Row rows[] = {
        {"create call with empty texts",
         [](CCallControl& c) {
             uint64_t callId = 0;
             // CreateCall reports success and writes the id separately; a failure is turned into
             // 0, so the check on the reported id catches it.
             return c.CreateCall(callId, "system", "pbx:200", "", "", 0) ? callId : 0;
         },
         "createcall", nullptr, R"(["system", "pbx:200", " ", " "])"},
        {"create call with texts and service",
         [](CCallControl& c) {
             uint64_t callId = 0;
             return c.CreateCall(callId, "system", "tel:5551234", "Desk", "200", 3) ? callId : 0;
         },
         "createcall", nullptr, R"(["system", "tel:5551234", "Desk", "200", 3])"},
        {"close", [](CCallControl& c) -> uint64_t { return c.CloseCall(31); }, "closecall", "31",
         "[]"},
        {"transfer",
         [](CCallControl& c) -> uint64_t { return c.TransferCall(32, "tel:300", "attended"); },
         "transfercall", "32", R"(["tel:300", "attended"])"},
        {"join", [](CCallControl& c) -> uint64_t { return c.JoinCalls(33, 34); }, "joincalls", "33",
         R"(["34"])"},
        {"unjoin", [](CCallControl& c) -> uint64_t { return c.UnjoinCalls(35, 36); }, "unjoincalls",
         "35", R"(["36"])"},
        {"play", [](CCallControl& c) -> uint64_t { return c.PlayMessage(37, "ringback.wav", 3); },
         "playmessage", "37", R"(["ringback.wav", 3])"},
        {"redirect",
         [](CCallControl& c) -> uint64_t { return c.RedirectCall(38, "tel:400", "201", "Ann"); },
         "redirectcall", "38",
         R"([{"target": ["tel:400"], "callerid": "201", "displayname": "Ann"}])"},
        {"subscribe mail", [](CCallControl& c) { return c.SubscribeMail("210"); }, "subscribe",
         nullptr, R"([10, {"extension": "210"}])"},
        {"subscribe dialogs", [](CCallControl& c) { return c.SubscribeDialog("211"); }, "subscribe",
         nullptr, R"([3, {"extension": "211"}])"},
        {"subscribe presence", [](CCallControl& c) { return c.SubscribePresence("212"); },
         "subscribe", nullptr, R"([9, {"extension": "212"}])"},
        {"subscribe call records", [](CCallControl& c) { return c.SubscribeCDR(); }, "subscribe",
         nullptr, "[2]"},
        {"subscribe extension list", [](CCallControl& c) { return c.SubscribeExtList(); },
         "subscribe", nullptr, "[6]"},
        {"unsubscribe", [](CCallControl& c) -> uint64_t { return c.Unsubscribe(39); },
         "unsubscribe", "39", "[]"},
        {"hold", [](CCallControl& c) -> uint64_t { return c.HoldCall(40, 5); }, "holdcall", "40",
         "[true]"},
        {"take back", [](CCallControl& c) -> uint64_t { return c.HoldCall(41, 0); }, "holdcall",
         "41", "[false]"},
        {"park", [](CCallControl& c) -> uint64_t { return c.ParkCall(42, "701"); }, "parkcall",
         "42", R"(["701"])"},
        {"split", [](CCallControl& c) -> uint64_t { return c.SplitCall(43); }, "splitcall", "43",
         "[]"},
        {"calls list", [](CCallControl& c) -> uint64_t { return c.GetActiveCalls("200"); },
         "getcallslist", "*", R"(["200"])"},
        {"taking instant messages",
         [](CCallControl& c) -> uint64_t { return c.IncomingIMHandling("200", 1); },
         "incomingimhandling", "", R"(["200", true])"},
        {"message taken", [](CCallControl& c) -> uint64_t { return c.ResponseIM(44, 1, 5); },
         "responseim", "44", "[true]"},
        {"message refused", [](CCallControl& c) -> uint64_t { return c.ResponseIM(45, 0, 4); },
         "responseim", "45", "[false, 4]"},
        {"send message",
         [](CCallControl& c) {
             return c.SendIM("200", "tel:201", "Desk", "", "text", "plain", "hello");
         },
         "sendim", nullptr,
         R"([{"From": "200", "To": "tel:201", "DisplayName": "Desk", "MsgType": "text",
              "MsgSubType": "plain", "MsgBody": "hello"}])"},
        {"online status",
         [](CCallControl& c) -> uint64_t { return c.UpdateOnlineStatus("200", "Away"); },
         "onlinestatusupdate", "*", R"(["200", "Away"])"},
        {"custom status",
         [](CCallControl& c) -> uint64_t {
             return c.UpdateCustomOnlineStatus("200", "Away", "back at 3");
         },
         "updatecustomps", "*", R"(["200", "Away", "back at 3"])"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Documents recorded before this index belong to earlier rows and are not searched.
        const int since = exchange_.NextIndex();
        const uint64_t reported = row.send(*control_);
        ASSERT_NE(reported, 0u);
        // The request is matched by verb, and also by id when the row names one or when the id is
        // the one the operation returned; "*" and "" match by verb alone.
        nlohmann::json match = {{"method", row.verb}};
        if (row.id == nullptr) {
            match["id"] = std::to_string(reported);
        } else if (std::string(row.id) != "*" && *row.id != '\0') {
            match["id"] = row.id;
        }
        auto request = exchange_.WaitDocument(match, since);
        ASSERT_TRUE(request.has_value());
        nlohmann::json after = request->params;
        if (row.id == nullptr || *row.id != '\0') {
            // The id comes first, except in "sendim", which puts it after the message.
            const auto at = after[0].is_string() ? after.begin() : after.end() - 1;
            EXPECT_EQ(*at, request->id);
            after.erase(at);
        }
        // What is left after the id is taken out must equal the row's parameters exactly, in
        // order.
        EXPECT_EQ(after, Json(row.params));
    }
}

TEST_F(AsyncRequestsTest, NewIdsAreNeverRepeated) {
    uint64_t first = 0;
    uint64_t second = 0;
    ASSERT_TRUE(control_->CreateCall(first, "system", "pbx:200", "", "", 0));
    ASSERT_TRUE(control_->CreateCall(second, "system", "pbx:200", "", "", 0));
    EXPECT_NE(first, second);
    // Both calls are made before the comparison, in an order the language leaves open, which does
    // not matter here because only the inequality is checked.
    EXPECT_NE(control_->SubscribeCDR(), control_->SubscribeCDR());
}

TEST_F(AsyncRequestsTest, MessagesWithoutContentOrRecipientAreNotSent) {
    const int since = exchange_.NextIndex();
    // Each send leaves out one of body, message type, subtype or recipient, and every one of them
    // returns 0.
    EXPECT_EQ(control_->SendIM("200", "tel:201", "", "", "text", "plain", ""), 0u);
    EXPECT_EQ(control_->SendIM("200", "tel:201", "", "", "", "plain", "hi"), 0u);
    EXPECT_EQ(control_->SendIM("200", "tel:201", "", "", "text", "", "hi"), 0u);
    EXPECT_EQ(control_->SendIM("200", "", "", "", "text", "plain", "hi"), 0u);
    // The close works as a marker: once it is recorded, a message sent before it would have been
    // recorded too.
    ASSERT_TRUE(control_->CloseCall(1));
    ASSERT_TRUE(exchange_.WaitDocument({{"method", "closecall"}}, since));
    // Exactly one call request since the index, the close itself, so none of the messages went
    // out.
    EXPECT_EQ(exchange_.Documents({{"kind", "call"}}, since).size(), 1u);
}

TEST_F(AsyncRequestsTest, AddressesThatDoNotParseSendNothing) {
    const int since = exchange_.NextIndex();
    uint64_t callId = 99;
    EXPECT_FALSE(control_->CreateCall(callId, "system", "", "", "", 0));
    // A failed CreateCall writes 0 into the id even though it held 99 before.
    EXPECT_EQ(callId, 0u);
    EXPECT_FALSE(control_->CreateCall(callId, "system", "sip:", "", "", 0));
    EXPECT_FALSE(control_->TransferCall(1, "", "x"));
    EXPECT_FALSE(control_->RedirectCall(1, "sip:@", "", ""));
    // A marker behind them: once it is recorded, anything sent before it would be too.
    ASSERT_TRUE(control_->CloseCall(1));
    ASSERT_TRUE(exchange_.WaitDocument({{"method", "closecall"}}, since));
    EXPECT_EQ(exchange_.Documents({{"kind", "call"}}, since).size(), 1u);
}

TEST_F(AsyncRequestsTest, NothingIsSentWithoutASignedInLink) {
    // After Disconnect, every operation fails at once: the yes/no ones return false, the id ones
    // return 0, and CreateCall still writes 0 into its id.
    ASSERT_TRUE(control_->Disconnect());
    uint64_t callId = 7;
    EXPECT_FALSE(control_->CreateCall(callId, "system", "pbx:200", "", "", 0));
    EXPECT_EQ(callId, 0u);
    EXPECT_FALSE(control_->JoinCalls(1, 2));
    EXPECT_FALSE(control_->PlayMessage(1, "a.wav", 1));
    EXPECT_EQ(control_->SubscribeDialog("200"), 0u);
    EXPECT_EQ(control_->SubscribeExtList(), 0u);
    EXPECT_FALSE(control_->Unsubscribe(5));
}

}  // namespace

}  // namespace async_requests_test
