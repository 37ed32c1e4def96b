// A call control without a window (the file-transfer workers' kind): it signs in, requests and
// transfers like any other, posts nothing, and frees whatever it would have posted (the
// sanitizer build shows any leak).
#include <chrono>

#include <gtest/gtest.h>

#include "CallControlTestSupport.h"
#include "CallsTestSupport.h"
#include "callcontrol/CCallControl.h"
#include "callcontrol/CallControlCodes.h"
#include "platform/LoopThread.h"
#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"
#include "support/TestExchange.h"

namespace windowless_call_control_test {

using namespace calls_test;

namespace {

class WindowlessCallControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = Json(R"({"users": {"200": "secret"}})");
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
    }

    TestExchange exchange_;
};

TEST_F(WindowlessCallControlTest, EventsPostNothingAndLeakNothing) {
    ManualClock clock;
    CCallControl control(TargetHandle(), 0, clock);
    ASSERT_TRUE(control.Login("127.0.0.1", exchange_.Port(), 20, kUser, kPassword));

    const int since = exchange_.NextIndex();
    ASSERT_TRUE(exchange_.Send(Json(R"([
        {"method": "Services.CallProcessingService.mailarrived",
         "params": ["9001", {"From": "pbx:210", "Time": {"$dateTime": "20261212T10:11:12"},
                             "Duration": 42, "MailID": 7}]},
        {"method": "Services.CallProcessingService.cdrarrived",
         "params": ["9002", 1, {"From": "pbx:200", "To": "tel:555", "Start Time": "1",
                                "Duration": 1, "CallGUID": "g", "Details": "", "CIRCaller": false},
                    {"RTP_Tx_Pack": 1, "RTP_Tx_Codec": "PCMA"}]},
        {"method": "Services.CallProcessingService.dlgarrived",
         "params": ["9004", [{"CallID": "41", "CallType": 0}]]},
        {"method": "Services.CallProcessingService.callslistarrived",
         "params": ["9005", "list", [{"CallID": "55", "Caller": "pbx:200", "Callee": "tel:300",
                                      "CallGUID": "g", "StartTime": "1", "OnHold": 0}]]},
        {"method": "Services.CallProcessingService.callissplit",
         "params": ["9006", {"CallID1": "1", "UserInfo1": "pbx:200", "CallID2": "2",
                             "UserInfo2": "pbx:201"}]}
    ])")));
    // Every notification is answered before it is handed on; the last answer means all were.
    ASSERT_TRUE(exchange_.WaitDocument({{"kind", "response"}, {"id", "9006"}}, since));

    // An instant message nobody will show is reported as taken.
    ASSERT_TRUE(exchange_.Notify(
        "Services.CallProcessingService.imarrived",
        Json(R"([{"From": "201", "Contact": "pbx:201", "To": "tel:200", "MsgType": "text",
                  "MsgSubType": "plain", "MsgBody": "hi"}, "9003"])")));
    auto answer = exchange_.WaitDocument({{"method", "responseim"}}, since);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->params, Json(R"(["9003", true])"));

    // A request that times out and the end of the link are reported to nobody.
    ASSERT_TRUE(
        exchange_.Configure(Json(R"({"rules": [{"method": "closecall", "action": "silent"}]})")));
    ASSERT_TRUE(control.CloseCall(5));
    ASSERT_TRUE(exchange_.WaitDocument({{"method", "closecall"}}, since));
    clock.Advance(std::chrono::seconds(21));
    EXPECT_TRUE(control.Disconnect());
    EXPECT_EQ(control.GetLinkState(), LinkState::Idle);
}

TEST_F(WindowlessCallControlTest, EventMethodsAloneFreeWhatTheyBuild) {
    CCallControl control(TargetHandle(), 0);
    PartyInfo party;
    ASSERT_TRUE(party.Parse("pbx:201"));
    control.OnCallArrived(1, party, party, 0, nullptr, "g");
    control.OnCallStateChanged(1, 6, 17);
    control.OnCallOriginated(1, "210", party, party, "9X.");
    control.OnCallIsSplit(1, 2, party, 3, party);
    control.OnPresenceListArrived(1, true, 1, true, 1, true, 1, true, "Away");
    control.OnUpdateCustomOnlineStatus(1, "201", "Away", "note");
    control.OnRequestFailed(1, 1, "Request timeout");
    control.OnDisconnected(3);
    EXPECT_EQ(control.GetLinkState(), LinkState::Idle);
}

// The window's loop has closed, or the window is gone: every post fails, and the records that
// could not be delivered are freed on the spot (no leak, nothing freed twice).
TEST(CallControlPostingTest, UndeliverableRecordsAreFreed) {
    LoopThread thread;
    auto closing = std::make_unique<MessageTarget>(thread.Loop(), [](Message&) { return 0; });
    TargetHandle gone;
    {
        MessageTarget ended(thread.Loop(), [](Message&) { return 0; });
        gone = ended.Handle();
    }
    thread.Stop();
    for (const TargetHandle& window : {closing->Handle(), gone}) {
        CCallControl control(window, 0);
        PartyInfo party;
        ASSERT_TRUE(party.Parse("pbx:201"));
        control.OnCallArrived(1, party, party, 0, nullptr, "g");
        control.OnCallHeld(1, true, true);
        control.OnPresenceListArrived(1, true, 1, false, 0, false, 0, true, "Away");
        control.OnUpdateCustomOnlineStatus(1, "201", "Away", "note");
        control.OnRequestFailed(1, 1, "Request timeout");
        control.OnDisconnected(3);
    }
}

}  // namespace

}  // namespace windowless_call_control_test
