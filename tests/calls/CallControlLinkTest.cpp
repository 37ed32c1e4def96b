// The call control on a signed-in link to the test exchange: notifications of the exchange reach
// the window as call-control messages, failed requests as WM_CC_REQUEST_FAILED, and the end of
// the link as WM_CC_DISCONNECTED.
#include <chrono>

#include <gtest/gtest.h>

#include "CallControlTestSupport.h"
#include "CallsTestSupport.h"
#include "calls/CCallControl.h"
#include "calls/CallControlCodes.h"
#include "calls/CallEventHeader.h"
#include "calls/CdrEvent.h"
#include "calls/CodeTextEvent.h"
#include "platform/ManualClock.h"
#include "protocol/MailInfo.h"
#include "support/TestExchange.h"

using namespace calls_test;

namespace {

class CallControlLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestExchangeOptions options;
        options.scenario = Json(R"({"users": {"200": "secret"}})");
        ASSERT_TRUE(exchange_.Start(options)) << exchange_.LastError();
        control_ = std::make_unique<CCallControl>(window_.Handle(), 5, clock_);
        ASSERT_TRUE(control_->Login("127.0.0.1", exchange_.Port(), 20, kUser, kPassword));
    }
    void TearDown() override {
        if (control_) {
            control_->Disconnect();
        }
    }

    uint64_t HeaderId(const Message& message) {
        const auto* header = message.header.Get<CallEventHeader>();
        EXPECT_NE(header, nullptr);
        EXPECT_EQ(header != nullptr ? header->tag : 0, 5);
        return header != nullptr ? header->id : 0;
    }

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
    const std::string withStats = std::string("[\"9002\", 70001, ") + record +
                                  R"(, {"RTP_Tx_Pack": 100, "RTP_Tx_Codec": "PCMA",
        "RTP_Rx_Pack": 90, "RTP_Rx_Codec": "PCMU", "RTP_Rx_Lost": 3, "RTP_Rx_Jitter": 12,
        "Fax_Rx_Pack": 4, "Fax_Rx_Bad": 1}])";
    const std::string without = std::string("[\"9003\", 2, ") + record + "]";
    ASSERT_TRUE(
        exchange_.Notify("Services.CallProcessingService.cdrarrived", Json(withStats.c_str())));
    ASSERT_TRUE(
        exchange_.Notify("Services.CallProcessingService.cdrarrived", Json(without.c_str())));
    ASSERT_TRUE(window_.WaitFor(WM_CC_CDR_ARRIVED, 2));

    const Message& first = *window_.Find(WM_CC_CDR_ARRIVED, 0);
    EXPECT_EQ(HeaderId(first), 9002u);
    const auto* cdr = first.payload.Get<CdrEvent>();
    ASSERT_NE(cdr, nullptr);
    EXPECT_EQ(cdr->kind, static_cast<int16_t>(70001));  // cut to 16 bits
    EXPECT_EQ(cdr->From, "pbx:200");
    EXPECT_EQ(cdr->To, "tel:555");
    EXPECT_EQ(cdr->StartTime, 1797101978u);
    EXPECT_EQ(cdr->Duration, 65);
    EXPECT_EQ(cdr->CallGUID, "g-9");
    EXPECT_EQ(cdr->Details, "call transferred");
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
    EXPECT_EQ(cdr->Video_Tx_Pack_sz, 0);

    const Message& second = *window_.Find(WM_CC_CDR_ARRIVED, 1);
    EXPECT_EQ(HeaderId(second), 9003u);
    cdr = second.payload.Get<CdrEvent>();
    ASSERT_NE(cdr, nullptr);
    EXPECT_EQ(cdr->kind, 2);
    EXPECT_EQ(cdr->Transferer, "201");
    EXPECT_EQ(cdr->RTP_Tx_Pack, 0u);
    EXPECT_EQ(cdr->RTP_Tx_Codec, "");
}

TEST_F(CallControlLinkTest, UnansweredRequestFailsAfterTheRequestTimeout) {
    // A fault answer carries no id, so it answers no closecall: the request stays pending.
    ASSERT_TRUE(exchange_.Configure(Json(
        R"({"rules": [{"method": "closecall", "action": "fault", "code": 3, "text": "not now"}]})")));
    const int since = exchange_.NextIndex();
    ASSERT_TRUE(control_->CloseCall(502));
    ASSERT_TRUE(exchange_.WaitDocument({{"method", "closecall"}, {"id", "502"}}, since));
    ASSERT_TRUE(WaitUntil([&] {
        clock_.Advance(std::chrono::seconds(21));
        return window_.Count(WM_CC_REQUEST_FAILED) == 1;
    }));
    const Message& timeout = *window_.Find(WM_CC_REQUEST_FAILED);
    EXPECT_EQ(HeaderId(timeout), 502u);
    ASSERT_NE(timeout.payload.Get<CodeTextEvent>(), nullptr);
    EXPECT_EQ(timeout.payload.Get<CodeTextEvent>()->code, 1);
    EXPECT_EQ(timeout.payload.Get<CodeTextEvent>()->text, "Request timeout");
}

TEST_F(CallControlLinkTest, ExchangeClosingTheLinkIsReported) {
    ASSERT_TRUE(exchange_.CloseLink());
    ASSERT_TRUE(window_.WaitFor(WM_CC_DISCONNECTED));
    EXPECT_EQ(window_.Find(WM_CC_DISCONNECTED)->wParam, 3u);
    EXPECT_TRUE(WaitUntil([&] { return control_->GetLinkState() == LinkState::Idle; }));
    EXPECT_FALSE(control_->CloseCall(1));
}

}  // namespace
