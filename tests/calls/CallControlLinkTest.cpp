// The call control on a signed-in link to the test exchange: notifications of the exchange reach
// the window as call-control messages, failed requests as WM_CC_REQUEST_FAILED, and the end of
// the link as WM_CC_DISCONNECTED.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <gtest/gtest.h>

#include "CallControlTestSupport.h"
#include "CallsTestSupport.h"
#include "callcontrol/CCallControl.h"
#include "callcontrol/CallControlCodes.h"
#include "callcontrol/CallEventHeader.h"
#include "callcontrol/CdrEvent.h"
#include "callcontrol/CodeTextEvent.h"
#include "callcontrol/DecodeHtmlEntities.h"
#include "callcontrol/DialogListEvent.h"
#include "callcontrol/ExtListEvent.h"
#include "callcontrol/ImEvent.h"
#include "callcontrol/MwiListEvent.h"
#include "callcontrol/PresenceEvent.h"
#include "messages/calls/ActiveCallInfo.h"
#include "messages/files/MailInfo.h"
#include "platform/ManualClock.h"
#include "platform/MessageLoop.h"
#include "support/TestExchange.h"

namespace call_control_link_test {

using namespace calls_test;

namespace {

// SetUp starts a test exchange that knows one user, then builds a control on the recording window
// with tag 5 and a manual clock, and signs it in. TearDown disconnects the control before the
// members are destroyed.
class CallControlLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        // The scenario defines user 200 only, so Login below needs credentials the exchange
        // accepts, or every test stops in SetUp.
        options.scenario = Json(R"({"users": {"200": "secret"}})");
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
        // The control takes the manual clock, so time-outs advance only when a test calls Advance.
        control_ = std::make_unique<CCallControl>(window_.Handle(), 5, clock_);
        ASSERT_TRUE(control_->Login("127.0.0.1", exchange_.Port(), 20, kUser, kPassword));
    }
    void TearDown() override {
        if (control_) {
            // control_ is null when SetUp stopped before creating it, for example when the
            // exchange failed to start.
            control_->Disconnect();
        }
    }

    // This checks that the header exists and carries tag 5 from the constructor. It returns the
    // header's id, or 0 when the header is missing, so the caller's own checks still run.
    uint64_t HeaderId(const Message& message) {
        const auto* header = message.header.Get<CallEventHeader>();
        EXPECT_NE(header, nullptr);
        EXPECT_EQ(header != nullptr ? header->tag : 0, 5);
        return header != nullptr ? header->id : 0;
    }

    // Members are destroyed in reverse order, so control_ goes before the window, the clock and
    // the exchange it was built on.
    TestExchange exchange_;
    ManualClock clock_;
    RecordingWindow window_;
    std::unique_ptr<CCallControl> control_;
};

TEST_F(CallControlLinkTest, MailNotificationCarriesTheSenderAsOneAddress) {
    ASSERT_TRUE(exchange_.Notify(
        "Services.CallProcessingService.mailarrived",
        Json(R"(["9001", {"From": "\"Ann\"<pbx:210>", "Time": {"$dateTime": "20261212T10:11:12"},
                          "Duration": 42, "MailID": 7}])")));
    ASSERT_TRUE(window_.WaitFor(WM_CC_MAIL_ARRIVED));
    const Message& message = *window_.Find(WM_CC_MAIL_ARRIVED);
    EXPECT_EQ(HeaderId(message), 9001u);
    const auto* mail = message.payload.Get<MailInfo>();
    ASSERT_NE(mail, nullptr);
    // The From text lands whole in number: it is not split into a display name and a number, and
    // kind stays 0.
    EXPECT_EQ(mail->sender.number, "\"Ann\"<pbx:210>");
    EXPECT_EQ(mail->sender.displayName, "");
    EXPECT_EQ(mail->sender.kind, 0u);
    EXPECT_FALSE(mail->time.empty());
    EXPECT_EQ(mail->duration, 42);
    EXPECT_EQ(mail->mailId, 7);
}

TEST_F(CallControlLinkTest, CallRecordWithAndWithoutStatistics) {
    const char* record = R"({"FromType": 0, "From": "pbx:200", "ToType": 3, "To": "tel:555",
        "Start Time": "1797101978", "Duration": 65, "CallGUID": "g-9", "Details": "call transferred",
        "CIRCaller": true, "CloseReason": "bye", "AuthType": 2, "AuthenticatedBy": "200",
        "Forwarder": "", "Transferer": "201", "RedirectCount": 1})";
    // The first record comes with a fourth parameter of media statistics. The second has only
    // three parameters.
    const std::string withStats = std::string("[\"9002\", 70001, ") + record +
                                  R"(, {"RTP_Tx_Pack": 100, "RTP_Tx_Codec": "PCMA",
        "RTP_Rx_Pack": 90, "RTP_Rx_Codec": "PCMU", "RTP_Rx_Lost": 3, "RTP_Rx_Jitter": 12,
        "Fax_Rx_Pack": 4, "Fax_Rx_Bad": 1}])";
    const std::string without = std::string("[\"9003\", 2, ") + record + "]";
    ASSERT_TRUE(
        exchange_.Notify("Services.CallProcessingService.cdrarrived", Json(withStats.c_str())));
    ASSERT_TRUE(
        exchange_.Notify("Services.CallProcessingService.cdrarrived", Json(without.c_str())));
    // Both records are awaited together, and Find with an index then reads them in the order they
    // arrived.
    ASSERT_TRUE(window_.WaitFor(WM_CC_CDR_ARRIVED, 2));

    const Message& first = *window_.Find(WM_CC_CDR_ARRIVED, 0);
    EXPECT_EQ(HeaderId(first), 9002u);
    const auto* cdr = first.payload.Get<CdrEvent>();
    ASSERT_NE(cdr, nullptr);
    // 70001 does not fit in 16 bits, so it arrives as 70001 − 65536 = 4465.
    EXPECT_EQ(cdr->kind, static_cast<int16_t>(70001));  // cut to 16 bits
    EXPECT_EQ(cdr->From, "pbx:200");
    EXPECT_EQ(cdr->To, "tel:555");
    // The start time is sent as a string and arrives as a number.
    EXPECT_EQ(cdr->StartTime, 1797101978u);
    EXPECT_EQ(cdr->Duration, 65);
    EXPECT_EQ(cdr->CallGUID, "g-9");
    EXPECT_EQ(cdr->Details, "call transferred");
    // The JSON true arrives as 1.
    EXPECT_EQ(cdr->CIRCaller, 1);
    EXPECT_EQ(cdr->AuthType, 2);
    EXPECT_EQ(cdr->AuthenticatedBy, "200");
    EXPECT_EQ(cdr->Forwarder, "");
    EXPECT_EQ(cdr->Transferer, "201");
    EXPECT_EQ(cdr->RedirectCount, 1);
    EXPECT_EQ(cdr->RTP_Tx_Pack, 100u);
    EXPECT_EQ(cdr->RTP_Tx_Codec, "PCMA");
    EXPECT_EQ(cdr->RTP_Rx_Pack, 90u);
    EXPECT_EQ(cdr->RTP_Rx_Codec, "PCMU");
    EXPECT_EQ(cdr->RTP_Rx_Lost, 3);
    EXPECT_EQ(cdr->RTP_Rx_Jitter, 12u);
    EXPECT_EQ(cdr->Fax_Rx_Pack, 4u);
    EXPECT_EQ(cdr->Fax_Rx_Bad, 1);
    // Fields that are missing from the statistics object stay 0.
    EXPECT_EQ(cdr->Video_Tx_Pack_sz, 0);

    const Message& second = *window_.Find(WM_CC_CDR_ARRIVED, 1);
    EXPECT_EQ(HeaderId(second), 9003u);
    cdr = second.payload.Get<CdrEvent>();
    ASSERT_NE(cdr, nullptr);
    EXPECT_EQ(cdr->kind, 2);
    EXPECT_EQ(cdr->Transferer, "201");
    // Without statistics, the media fields stay zero or empty, while fields from the record
    // itself, such as Transferer, are still filled.
    EXPECT_EQ(cdr->RTP_Tx_Pack, 0u);
    EXPECT_EQ(cdr->RTP_Tx_Codec, "");
}

TEST_F(CallControlLinkTest, UnansweredRequestFailsAfterTheRequestTimeout) {
    // The silent rule makes the exchange never answer closecall, so only the time-out can end the
    // request.
    ASSERT_TRUE(
        exchange_.Configure(Json(R"({"rules": [{"method": "closecall", "action": "silent"}]})")));
    // The index is taken before sending, so WaitDocument looks only at documents that arrived
    // after it.
    const int since = exchange_.NextIndex();
    ASSERT_TRUE(control_->CloseCall(502));
    // Waiting until the exchange holds the request ensures it is in flight before the clock moves.
    ASSERT_TRUE(exchange_.WaitDocument({{"method", "closecall"}, {"id", "502"}}, since));
    // Each try moves the clock another 21 seconds until the failure is posted. Requiring a count
    // of exactly 1 also catches the same request failing twice.
    ASSERT_TRUE(WaitUntil([&] {
        clock_.Advance(std::chrono::seconds(21));
        return window_.Count(WM_CC_REQUEST_FAILED) == 1;
    }));
    const Message& timeout = *window_.Find(WM_CC_REQUEST_FAILED);
    // The time-out failure carries the id of the closed call, 502.
    EXPECT_EQ(HeaderId(timeout), 502u);
    ASSERT_NE(timeout.payload.Get<CodeTextEvent>(), nullptr);
    EXPECT_EQ(timeout.payload.Get<CodeTextEvent>()->code, 1);
    EXPECT_EQ(timeout.payload.Get<CodeTextEvent>()->text, "Request timeout");
}

TEST_F(CallControlLinkTest, ListNotificationsArriveAsCopiesInOrder) {
    // Five notifications go out in one batch. prslistarrived carries its id after the record,
    // while the others carry the id first.
    ASSERT_TRUE(exchange_.Send(Json(R"([
        {"method": "Services.CallProcessingService.dlgarrived",
         "params": ["7001", [{"CallID": "41", "CallType": 0, "CallGUID": "g-41"},
                             {"CallID": "42", "CallType": 1, "Dur": 12}]]},
        {"method": "Services.CallProcessingService.extlistarrived",
         "params": ["7002", [{"Ext": "201", "Display": "Ann &amp; Co", "SipAddress": "201@pbx:5060",
                              "Type": 1, "Line": 0},
                             {"Ext": "202", "Display": "Bob", "SipAddress": "", "Type": 2, "Line": 1}]]},
        {"method": "Services.CallProcessingService.mwilistarrived",
         "params": ["7003", [{"Type": 5, "NewMsg": 2, "OldMsg": 1, "NewUrgentMsg": 0,
                              "OldUrgentMsg": 0}]]},
        {"method": "Services.CallProcessingService.prslistarrived",
         "params": [{"DND": 1, "FWD": 0}, "7004"]},
        {"method": "Services.CallProcessingService.callstatechanged", "params": ["7005", 6, 17]}
    ])")));
    // Only the last notification is awaited. The checks below expect the four before it to be
    // posted already, each exactly once.
    ASSERT_TRUE(window_.WaitFor(WM_CC_CALL_ERROR));
    for (MessageCode code :
         {WM_CC_DIALOG_ARRIVED, WM_CC_EXT_LIST, WM_CC_MWI_LIST, WM_CC_PRESENCE}) {
        ASSERT_EQ(window_.Count(code), 1u) << std::hex << code;
    }

    const Message& dialogs = *window_.Find(WM_CC_DIALOG_ARRIVED);
    EXPECT_EQ(HeaderId(dialogs), 7001u);
    ASSERT_NE(dialogs.payload.Get<DialogListEvent>(), nullptr);
    const auto& dialogList = dialogs.payload.Get<DialogListEvent>()->dialogs;
    ASSERT_EQ(dialogList.size(), 2u);
    // The CallID strings arrive as numbers.
    EXPECT_EQ(dialogList[0].callId, 41u);
    EXPECT_EQ(dialogList[0].callGuid, "g-41");
    EXPECT_EQ(dialogList[1].callId, 42u);
    EXPECT_EQ(dialogList[1].dur, 12);

    const Message& extensions = *window_.Find(WM_CC_EXT_LIST);
    EXPECT_EQ(HeaderId(extensions), 7002u);
    ASSERT_NE(extensions.payload.Get<ExtListEvent>(), nullptr);
    const auto& entries = extensions.payload.Get<ExtListEvent>()->entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].ext, "201");
    EXPECT_EQ(entries[1].display, "Bob");
    EXPECT_EQ(entries[1].type, 2);
    // The list comes made into the exchange's extensions as well, so that the GUI thread only
    // takes them over: the pickup group never enters, the name is decoded.
    const auto& made = extensions.payload.Get<ExtListEvent>()->extensions;
    ASSERT_TRUE(made.has_value());
    // Two entries were sent but only one is made: entry 202, of type 2, is left out.
    ASSERT_EQ(made->size(), 1u);
    EXPECT_EQ((*made)[0].extension, "201");
    // The display text keeps the entity as sent, while name holds it decoded.
    EXPECT_EQ((*made)[0].display, entries[0].display);
    EXPECT_EQ((*made)[0].name, "Ann & Co");
    // sipUser is the part of "201@pbx:5060" before the @.
    EXPECT_EQ((*made)[0].sipUser, "201");

    const Message& waiting = *window_.Find(WM_CC_MWI_LIST);
    EXPECT_EQ(HeaderId(waiting), 7003u);
    ASSERT_NE(waiting.payload.Get<MwiListEvent>(), nullptr);
    ASSERT_EQ(waiting.payload.Get<MwiListEvent>()->entries.size(), 1u);
    EXPECT_EQ(waiting.payload.Get<MwiListEvent>()->entries[0].newMsg, 2);

    const Message& presence = *window_.Find(WM_CC_PRESENCE);
    EXPECT_EQ(HeaderId(presence), 7004u);
    ASSERT_NE(presence.payload.Get<PresenceEvent>(), nullptr);
    const auto& items = presence.payload.Get<PresenceEvent>()->items;
    // Besides DND and FWD, a status item with the text Offline appears even though no status was
    // sent.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, PresenceItem::KindDoNotDisturb);
    EXPECT_EQ(items[0].flag, 1);
    EXPECT_EQ(items[1].kind, PresenceItem::KindForwarding);
    EXPECT_EQ(items[1].flag, 0);
    EXPECT_EQ(items[2].kind, PresenceItem::KindStatus);
    EXPECT_EQ(items[2].text, "Offline");

    // Call state 6 arrives as an error with 17 in lParam.
    EXPECT_EQ(window_.Find(WM_CC_CALL_ERROR)->lParam, 17);
}

TEST_F(CallControlLinkTest, InstantMessageIsPostedWithItsPartiesAsShown) {
    struct Row {
        const char* name;
        const char* contact;
        const char* to;
        const char* shownContact;
        const char* shownTo;
    };
    // With a host, the contact shows as the quoted name, a space and number@host, without the
    // scheme. Without a host, only the name and the number remain. To loses its scheme in both
    // rows.
    const Row rows[] = {
        {"name, number and host", R"(\"Ann\" <sip:201@pbx.example>)", "sip:200@pbx.example",
         R"("Ann" <201@pbx.example>)", "200@pbx.example"},
        {"name and number", R"(\"Ann\"<pbx:201>)", "tel:200", R"("Ann" 201)", "200"},
    };
    size_t count = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The contact strings in the rows are already escaped for JSON, so they are pasted in as
        // they are.
        const std::string params = std::string(R"([{"From": "201", "Contact": ")") + row.contact +
                                   R"(", "To": ")" + row.to +
                                   R"(", "MsgType": "text", "MsgSubType": "plain",
                                   "MsgBody": "lunch?"}, "8001"])";
        ASSERT_TRUE(
            exchange_.Notify("Services.CallProcessingService.imarrived", Json(params.c_str())));
        // count holds the instant messages seen so far. Waiting for ++count and then reading index
        // count − 1 picks out this row's message.
        ASSERT_TRUE(window_.WaitFor(WM_CC_IM_ARRIVED, ++count));
        const Message& message = *window_.Find(WM_CC_IM_ARRIVED, count - 1);
        EXPECT_EQ(HeaderId(message), 8001u);
        const auto* im = message.payload.Get<ImEvent>();
        ASSERT_NE(im, nullptr);
        EXPECT_EQ(im->From, "201");
        EXPECT_EQ(im->Contact, row.shownContact);
        EXPECT_EQ(im->To, row.shownTo);
        EXPECT_EQ(im->MsgType, "text");
        EXPECT_EQ(im->MsgSubType, "plain");
        EXPECT_EQ(im->MsgBody, "lunch?");
    }
    // The window answers the message itself; the call control sent nothing.
    EXPECT_TRUE(exchange_.Documents({{"method", "responseim"}}).empty());
}

// A contact with no number is refused by the control itself: it answers the exchange and posts
// nothing to the window.
TEST_F(CallControlLinkTest, InstantMessageFromAPartyWithoutNumberIsRefused) {
    const int since = exchange_.NextIndex();
    ASSERT_TRUE(exchange_.Notify(
        "Services.CallProcessingService.imarrived",
        Json(R"([{"From": "x", "Contact": "sip:pbx.example", "To": "tel:200", "MsgType": "text",
                  "MsgSubType": "plain", "MsgBody": "hi"}, "8002"])")));
    auto answer = exchange_.WaitDocument({{"method", "responseim"}}, since);
    ASSERT_TRUE(answer.has_value());
    // The answer repeats the message id, refuses with false, and gives reason 4.
    EXPECT_EQ(answer->params, Json(R"(["8002", false, 4])"));
    EXPECT_EQ(window_.Count(WM_CC_IM_ARRIVED), 0u);
}

TEST_F(CallControlLinkTest, FaultAnswerReachesTheWindowAsAFailedRequest) {
    ASSERT_TRUE(exchange_.Configure(Json(
        R"({"rules": [{"method": "incomingimhandling", "action": "fault", "code": 3,
                        "text": "not now"}]})")));
    // The fault rule makes the exchange answer this request with code 3 and the text "not now".
    ASSERT_TRUE(control_->IncomingIMHandling("200", 1));
    ASSERT_TRUE(window_.WaitFor(WM_CC_REQUEST_FAILED));
    const Message& fault = *window_.Find(WM_CC_REQUEST_FAILED);
    // A failure of this request carries header id 0.
    EXPECT_EQ(HeaderId(fault), 0u);
    ASSERT_NE(fault.payload.Get<CodeTextEvent>(), nullptr);
    EXPECT_EQ(fault.payload.Get<CodeTextEvent>()->code, 3);
    EXPECT_EQ(fault.payload.Get<CodeTextEvent>()->text, "not now");
}

// The clock never moves in these tests, so no time-out can be what reports a failure.
TEST_F(CallControlLinkTest, RefusedRequestsFailAtOnceWithTheExchangesCodeAndText) {
    // Each rule makes the exchange answer one method with a fault, carrying the code and text that
    // the matching row expects.
    ASSERT_TRUE(exchange_.Configure(Json(R"({"rules": [
        {"method": "createcall", "action": "fault", "code": 403, "text": "Destination barred"},
        {"method": "holdcall", "action": "fault", "code": 486, "text": "Call cannot be held"}]})")));
    struct Row {
        const char* name;
        // Sends the request; the id its failure must carry, 0 when it was not sent.
        std::function<uint64_t(CCallControl&)> send;
        int code;
        const char* text;
    };
    const Row rows[] = {
        {"refused call",
         [](CCallControl& c) {
             uint64_t callId = 0;
             // CreateCall fills callId. A failed send returns 0, which the ASSERT_NE below then
             // catches.
             return c.CreateCall(callId, "system", "tel:5551234", "Desk", "200", 0) ? callId : 0;
         },
         403, "Destination barred"},
        {"refused hold", [](CCallControl& c) -> uint64_t { return c.HoldCall(604, 1) ? 604 : 0; },
         486, "Call cannot be held"},
    };
    // All failures accumulate in one window, so row i waits for i + 1 failures and reads the one
    // at index i.
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const uint64_t id = row.send(*control_);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(window_.WaitFor(WM_CC_REQUEST_FAILED, i + 1));
        const Message& failed = *window_.Find(WM_CC_REQUEST_FAILED, i);
        EXPECT_EQ(HeaderId(failed), id);
        ASSERT_NE(failed.payload.Get<CodeTextEvent>(), nullptr);
        EXPECT_EQ(failed.payload.Get<CodeTextEvent>()->code, row.code);
        EXPECT_EQ(failed.payload.Get<CodeTextEvent>()->text, row.text);
    }
}

TEST_F(CallControlLinkTest, AFaultFailsTheOldestRequestInFlightAndItsLateAnswerIsDropped) {
    ASSERT_TRUE(exchange_.Configure(Json(R"({"rules": [
        {"method": "createcall", "action": "silent"}, {"method": "holdcall", "action": "silent"}]})")));
    // The recorder is created before any request, so it can catch the line logged when the late
    // answer is dropped.
    TraceRecorder trace;
    const int since = exchange_.NextIndex();
    uint64_t callId = 0;
    // The call is sent before the hold, which makes it the oldest request in flight.
    ASSERT_TRUE(control_->CreateCall(callId, "system", "tel:5551234", "Desk", "200", 0));
    ASSERT_TRUE(control_->HoldCall(605, 1));
    const std::string created = std::to_string(callId);
    // Both requests must reach the exchange before the fault goes out, or there would be no oldest
    // request for the fault to fail.
    ASSERT_TRUE(exchange_.WaitDocument({{"method", "createcall"}, {"id", created}}, since));
    ASSERT_TRUE(exchange_.WaitDocument({{"method", "holdcall"}, {"id", "605"}}, since));

    // The fault names neither: the call, written first, takes it.
    ASSERT_TRUE(exchange_.Send(Json(R"([{"fault": [503, "Trunk busy"]}])")));
    ASSERT_TRUE(window_.WaitFor(WM_CC_REQUEST_FAILED));
    const Message& refused = *window_.Find(WM_CC_REQUEST_FAILED);
    // The fault carries no id, yet it is reported under the call's id.
    EXPECT_EQ(HeaderId(refused), callId);
    ASSERT_NE(refused.payload.Get<CodeTextEvent>(), nullptr);
    EXPECT_EQ(refused.payload.Get<CodeTextEvent>()->code, 503);
    EXPECT_EQ(refused.payload.Get<CodeTextEvent>()->text, "Trunk busy");

    // The call's own answer, coming after all, is dropped and logged.
    nlohmann::json late = nlohmann::json::array();
    // This answer carries the id of the call that the fault has already failed.
    late.push_back({{"response", {created}}});
    ASSERT_TRUE(exchange_.Send(late));
    EXPECT_TRUE(trace.WaitFor("createcall " + created + " came after a fault had failed it"));

    // The hold is the only request still waiting, so the next fault is its.
    ASSERT_TRUE(exchange_.Send(Json(R"([{"fault": [486, "Call cannot be held"]}])")));
    ASSERT_TRUE(window_.WaitFor(WM_CC_REQUEST_FAILED, 2));
    const Message& hold = *window_.Find(WM_CC_REQUEST_FAILED, 1);
    // The second fault goes to the hold, id 605.
    EXPECT_EQ(HeaderId(hold), 605u);
    ASSERT_NE(hold.payload.Get<CodeTextEvent>(), nullptr);
    EXPECT_EQ(hold.payload.Get<CodeTextEvent>()->code, 486);
}

TEST_F(CallControlLinkTest, ExchangeClosingTheLinkIsReported) {
    ASSERT_TRUE(exchange_.CloseLink());
    ASSERT_TRUE(window_.WaitFor(WM_CC_DISCONNECTED));
    // When the exchange closes the link, the control reports it with 3 in wParam.
    EXPECT_EQ(window_.Find(WM_CC_DISCONNECTED)->wParam, 3u);
    // The state is polled, so the test does not depend on whether it turns Idle before or after
    // the post.
    EXPECT_TRUE(WaitUntil([&] { return control_->GetLinkState() == LinkState::Idle; }));
    // On an idle link a request is refused at once and returns false.
    EXPECT_FALSE(control_->CloseCall(1));
}

}  // namespace

namespace {

// The list parameters are an id, a text that arrives as the header, and a list of one call. Both
// tests below send it.
const char kCallsList[] = R"(["8100", "list of 200", [
    {"CallID": "55", "Caller": "pbx:200", "Callee": "tel:300", "CallGUID": "g-55",
     "StartTime": "100", "OnHold": 1}]])";

TEST(CallsListTest, IsSentToTheWindowWhichOnlyBorrowsIt) {
    TestExchange exchange;
    // The options are the users scenario followed by three empty strings.
    ASSERT_TRUE(exchange.Start({Json(R"({"users": {"200": "secret"}})"), "", "", ""}));
    std::string text;
    ActiveCallInfoList calls;
    bool onLoopThread = false;
    // The header and payload are only borrowed, so the handler copies them into locals instead of
    // keeping pointers to them.
    RecordingWindow window([&](Message& message) {
        if (message.code == WM_CC_CALLS_LIST) {
            // This records that the handler ran inside a message loop, that is, on the window's
            // thread.
            onLoopThread = MessageLoop::Current() != nullptr;
            EXPECT_TRUE(message.header.IsBorrowed());
            EXPECT_TRUE(message.payload.IsBorrowed());
            if (const auto* t = message.header.Get<std::string>()) {
                text = *t;
            }
            if (const auto* list = message.payload.Get<ActiveCallInfoList>()) {
                calls = *list;
            }
        }
    });
    CCallControl control(window.Handle(), 0);
    ASSERT_TRUE(control.Login("127.0.0.1", exchange.Port(), 20, kUser, kPassword));
    ASSERT_TRUE(
        exchange.Notify("Services.CallProcessingService.callslistarrived", Json(kCallsList)));
    ASSERT_TRUE(window.WaitFor(WM_CC_CALLS_LIST));
    EXPECT_TRUE(onLoopThread);
    EXPECT_EQ(text, "list of 200");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].callId, 55u);
    EXPECT_EQ(calls[0].callGuid, "g-55");
    // OnHold 1 arrives as true.
    EXPECT_TRUE(calls[0].onHold);
}

// The window's thread is waiting for something the network thread may be part of (as when it
// ends the call control): the list is not delivered, and the network thread is not held up.
TEST(CallsListTest, SendToAWindowThatCannotTakeItReturnsAtOnce) {
    TestExchange exchange;
    ASSERT_TRUE(exchange.Start({Json(R"({"users": {"200": "secret"}})"), "", "", ""}));
    std::mutex mutex;
    std::condition_variable changed;
    bool waiting = false;
    bool release = false;
    // On the private code, the handler blocks the window's thread, for at most 30 seconds, while a
    // SendRefusal is held on its loop.
    RecordingWindow window([&](Message& message) {
        if (message.code != WM_APP + 0x300) {
            return;
        }
        // The refusal lives for the rest of the handler, so the calls list arrives while it is in
        // force.
        MessageLoop::SendRefusal refusal(*MessageLoop::Current());
        std::unique_lock lock(mutex);
        waiting = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
    });
    CCallControl control(window.Handle(), 0);
    ASSERT_TRUE(control.Login("127.0.0.1", exchange.Port(), 20, kUser, kPassword));
    // Posting the private code makes the window's thread enter the blocking handler.
    ASSERT_TRUE(window.Handle().Post(WM_APP + 0x300));
    {
        std::unique_lock lock(mutex);
        // The notifications must not go out before the handler is blocked with its refusal in
        // place.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return waiting; }));
    }
    const int since = exchange.NextIndex();
    // The calls list is followed by a state change with id 56 in the same batch. The list is
    // offered to the window while the handler is still blocked.
    ASSERT_TRUE(exchange.Send(Json(
        (std::string(
             R"([{"method": "Services.CallProcessingService.callslistarrived", "params": )") +
         kCallsList +
         R"(}, {"method": "Services.CallProcessingService.callstatechanged", "params": ["56", 2, 0]}])")
            .c_str())));
    // The second notification is answered only after the first was handed on.
    const bool passed =
        exchange.WaitDocument({{"kind", "response"}, {"id", "56"}}, since).has_value();
    {
        // Releasing the handler lets the window's thread return and take the queued state change.
        std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
    // The assertion comes only after the release, so a failure here cannot leave the window's
    // thread blocked.
    ASSERT_TRUE(passed);
    ASSERT_TRUE(window.WaitFor(WM_CC_CALL_STATE_CHANGED));
    // The refused list is not posted later either: the window never gets it.
    EXPECT_EQ(window.Count(WM_CC_CALLS_LIST), 0u);
}

}  // namespace

}  // namespace call_control_link_test
