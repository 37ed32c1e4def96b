// What the call control posts to its window for each event the exchange client forwards: the
// code, the header and the payload record, and the events that post nothing.
#include <functional>

#include <gtest/gtest.h>

#include "CallControlTestSupport.h"
#include "callcontrol/CCallControl.h"
#include "callcontrol/CallControlCodes.h"
#include "callcontrol/CallEventHeader.h"
#include "callcontrol/CallOfferEvent.h"
#include "callcontrol/CodeTextEvent.h"
#include "callcontrol/CustomStatusEvent.h"
#include "callcontrol/IntPairEvent.h"
#include "callcontrol/PresenceEvent.h"
#include "callcontrol/SplitCallEvent.h"

namespace call_control_events_test {

using namespace calls_test;

namespace {

// Parse failures are recorded with the address that was rejected, so a mistyped table entry fails
// on its own instead of surfacing later as a wrong payload.
PartyInfo Party(const std::string& address) {
    PartyInfo party;
    EXPECT_TRUE(party.Parse(address)) << address;
    return party;
}

// A SIP party without a host cannot be written as an address.
PartyInfo Unformattable() {
    // The fields are filled by hand instead of through Party, so no Parse expectation runs for
    // this party and only its kind and number are set.
    PartyInfo party;
    party.kind = PartyInfo::KindSip;
    party.number = "201";
    return party;
}

// Each item becomes "kind:flag:text;" in list order, so a whole list compares as one string. For
// example, one item of kind 5, flag 0 and text Lunch gives "5:0:Lunch;".
std::string Items(const PresenceEvent& presence) {
    std::string text;
    for (const PresenceItem& item : presence.items) {
        text += std::to_string(item.kind) + ":" + std::to_string(item.flag) + ":" + item.text + ";";
    }
    return text;
}

// One table row holds the call made on a fresh control, the code it must post, the id its header
// must carry, and a check for the rest of the message.
struct EventRow {
    const char* name;
    std::function<void(CCallControl&)> fire;
    MessageCode code;
    uint64_t id;  // the header's id
    std::function<void(const Message&)> check;
};

// A missing payload, or one of another type, records a failure and returns a static
// default-constructed T. The row's checks then still run without dereferencing null.
template <class T>
const T& PayloadOf(const Message& message) {
    static const T empty{};
    const T* value = message.payload.Get<T>();
    EXPECT_NE(value, nullptr) << "payload of another type or none";
    return value != nullptr ? *value : empty;
}

// Used for events whose data travels in lParam or in the header alone.
void NoPayload(const Message& message) {
    EXPECT_FALSE(message.payload.HasValue());
}

TEST(CallControlEventsTest, EachEventPostsItsCodeHeaderAndPayload) {
    const EventRow rows[] = {
        {"call arrived",
         [](CCallControl& c) {
             // The quoted display name in From must survive into the payload exactly as written.
             c.OnCallArrived(11, Party("\"Desk\"<pbx:201>"), Party("tel:0044"), 77, nullptr, "g-1");
         },
         WM_CC_CALL_ARRIVED, 11,
         [](const Message& m) {
             const auto& offer = PayloadOf<CallOfferEvent>(m);
             EXPECT_EQ(offer.From, "\"Desk\"<pbx:201>");
             EXPECT_EQ(offer.To, "tel:0044");
             EXPECT_EQ(offer.OrigCallID, 77u);
             EXPECT_EQ(offer.CallGUID, "g-1");
             // Nothing passed to OnCallArrived fills Pattern, so it stays empty.
             EXPECT_EQ(offer.Pattern, "");
         }},
        {"call state 2", [](CCallControl& c) { c.OnCallStateChanged(12, 2, 0); },
         WM_CC_CALL_STATE_CHANGED, 12,
         [](const Message& m) {
             // A plain state goes out under WM_CC_CALL_STATE_CHANGED with the state in lParam.
             // State 6 in the next row instead posts WM_CC_CALL_ERROR with the third argument.
             EXPECT_EQ(m.lParam, 2);
             NoPayload(m);
         }},
        {"call state 6 is an error", [](CCallControl& c) { c.OnCallStateChanged(13, 6, 17); },
         WM_CC_CALL_ERROR, 13, [](const Message& m) { EXPECT_EQ(m.lParam, 17); }},
        {"message played", [](CCallControl& c) { c.OnMessagePlayed(14); }, WM_CC_MESSAGE_PLAYED, 14,
         NoPayload},
        {"digits injected", [](CCallControl& c) { c.OnDTMFInjected(15); }, WM_CC_DTMF_INJECTED, 15,
         NoPayload},
        {"digit detected", [](CCallControl& c) { c.OnDtmfDigitReceived(16, '#'); },
         WM_CC_DTMF_DETECTED, 16, [](const Message& m) { EXPECT_EQ(m.lParam, '#'); }},
        {"digit above 127 is sign-extended",
         [](CCallControl& c) { c.OnDtmfDigitReceived(16, static_cast<char>(0xB5)); },
         WM_CC_DTMF_DETECTED, 16, [](const Message& m) { EXPECT_EQ(m.lParam, -75); }},
        {"hold reported failed", [](CCallControl& c) { c.OnCallHeld(17, true, false); },
         WM_CC_CALL_HELD, 17,
         [](const Message& m) {
             // Passing true, false gives first 0 and second 1, so the pair holds the third
             // argument first and the second argument after it, each as an int.
             EXPECT_EQ(PayloadOf<IntPairEvent>(m).first, 0);
             EXPECT_EQ(PayloadOf<IntPairEvent>(m).second, 1);
         }},
        {"parked", [](CCallControl& c) { c.OnCallParked(18, "701", true); }, WM_CC_CALL_PARKED, 18,
         [](const Message& m) {
             // The flag true arrives as code 1, and the park slot is the text.
             EXPECT_EQ(PayloadOf<CodeTextEvent>(m).code, 1);
             EXPECT_EQ(PayloadOf<CodeTextEvent>(m).text, "701");
         }},
        {"subscription refused", [](CCallControl& c) { c.OnSubscribeResponse(19, false, 3); },
         WM_CC_SUBSCRIBED, 19,
         [](const Message& m) {
             // The refusal (false) arrives as first 0, and the reason code 3 passes through as
             // second.
             EXPECT_EQ(PayloadOf<IntPairEvent>(m).first, 0);
             EXPECT_EQ(PayloadOf<IntPairEvent>(m).second, 3);
         }},
        {"presence with a status only",
         [](CCallControl& c) {
             // Only the last switch is on, so exactly one item appears: the status item of kind 5
             // with the given text.
             c.OnPresenceListArrived(20, false, 0, false, 0, false, 0, true, "Lunch");
         },
         WM_CC_PRESENCE, 20,
         [](const Message& m) { EXPECT_EQ(Items(PayloadOf<PresenceEvent>(m)), "5:0:Lunch;"); }},
        {"presence switches in their order",
         [](CCallControl& c) {
             c.OnPresenceListArrived(21, true, 1, true, 0, true, 7, false, "ignored");
         },
         WM_CC_PRESENCE, 21,
         [](const Message& m) {
             // The three switched-on items come in the order 2, 1, 4. A status item follows even
             // with its switch off, and its text is Offline rather than the "ignored" that was
             // passed.
             EXPECT_EQ(Items(PayloadOf<PresenceEvent>(m)), "2:1:;1:1:;4:0:;5:0:Offline;");
         }},
        {"origination without Ext",
         [](CCallControl& c) {
             c.OnCallOriginated(22, "", Party("pbx:200"), Party("tel:5551234"), "9X.");
         },
         WM_CC_CALL_ORIGINATED, 22,
         [](const Message& m) {
             const auto& offer = PayloadOf<CallOfferEvent>(m);
             // With an empty extension, From is the calling party exactly as given.
             EXPECT_EQ(offer.From, "pbx:200");
             EXPECT_EQ(offer.To, "tel:5551234");
             EXPECT_EQ(offer.Pattern, "9X.");
             EXPECT_EQ(offer.DialedNumber, "");
         }},
        {"origination with Ext",
         [](CCallControl& c) {
             c.OnCallOriginatedEx(23, "210", Party("pbx:200"), Party("tel:5551234"), "9X.",
                                  "95551234");
         },
         WM_CC_CALL_ORIGINATED_EX, 23,
         [](const Message& m) {
             const auto& offer = PayloadOf<CallOfferEvent>(m);
             // With extension 210, From becomes pbx:210: the extension replaces the number of the
             // pbx:200 party.
             EXPECT_EQ(offer.From, "pbx:210");
             EXPECT_EQ(offer.To, "tel:5551234");
             EXPECT_EQ(offer.Pattern, "9X.");
             EXPECT_EQ(offer.DialedNumber, "95551234");
         }},
        {"split",
         [](CCallControl& c) {
             c.OnCallIsSplit(24, 31, Party("pbx:200"), 32, Party("sip:bob@example.org"));
         },
         WM_CC_CALL_SPLIT, 24,
         [](const Message& m) {
             // A split carries one offer record per leg, each with its own party and original call
             // id.
             const auto& split = PayloadOf<SplitCallEvent>(m);
             EXPECT_EQ(split.first.From, "pbx:200");
             EXPECT_EQ(split.first.OrigCallID, 31u);
             EXPECT_EQ(split.second.From, "sip:bob@example.org");
             EXPECT_EQ(split.second.OrigCallID, 32u);
             // Neither leg is given a callee, so To stays empty.
             EXPECT_EQ(split.first.To, "");
         }},
        {"instant-message answer", [](CCallControl& c) { c.OnResponseIM(25, 1, 5); },
         WM_CC_IM_RESPONSE, 25,
         [](const Message& m) {
             EXPECT_EQ(PayloadOf<IntPairEvent>(m).first, 1);
             EXPECT_EQ(PayloadOf<IntPairEvent>(m).second, 5);
         }},
        {"request failed", [](CCallControl& c) { c.OnRequestFailed(26, 1, "Request timeout"); },
         WM_CC_REQUEST_FAILED, 26,
         [](const Message& m) {
             EXPECT_EQ(PayloadOf<CodeTextEvent>(m).code, 1);
             EXPECT_EQ(PayloadOf<CodeTextEvent>(m).text, "Request timeout");
         }},
    };
    // Each row gets its own window and control, so Total counts only the message that this row
    // posted.
    for (const EventRow& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingWindow window;
        // The tag is wider than one byte, which lets the header check below show what the header
        // keeps of it.
        CCallControl control(window.Handle(), 0x1A7);
        row.fire(control);
        // The message reaches the window on its own loop after fire returns, so the test waits for
        // it before counting or reading.
        ASSERT_TRUE(window.WaitFor(row.code));
        EXPECT_EQ(window.Total(), 1u);
        const Message& message = *window.Find(row.code);
        const auto* header = message.header.Get<CallEventHeader>();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->tag, 0xA7);  // the tag's low byte
        EXPECT_EQ(header->id, row.id);
        // wParam is 0 for every event that carries a header.
        EXPECT_EQ(message.wParam, 0u);
        row.check(message);
    }
}

// Custom status and disconnect post without a header. The disconnect reason travels in wParam, and
// the status travels as a CustomStatusEvent.
TEST(CallControlEventsTest, HeaderlessMessages) {
    RecordingWindow window;
    CCallControl control(window.Handle(), 0);
    control.OnUpdateCustomOnlineStatus(40, "201", "Away", "back at 3");
    control.OnDisconnected(7);
    // Each code is awaited separately, so the test does not depend on which of the two arrives
    // first.
    ASSERT_TRUE(window.WaitFor(WM_CC_DISCONNECTED));
    ASSERT_TRUE(window.WaitFor(WM_CC_CUSTOM_STATUS));

    const Message& custom = *window.Find(WM_CC_CUSTOM_STATUS);
    EXPECT_FALSE(custom.header.HasValue());
    EXPECT_EQ(custom.wParam, 0u);
    const auto* status = custom.payload.Get<CustomStatusEvent>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->extension, "201");
    EXPECT_EQ(status->status, "Away");
    EXPECT_EQ(status->note, "back at 3");

    const Message& disconnected = *window.Find(WM_CC_DISCONNECTED);
    // The reason 7 given to OnDisconnected comes back as wParam, while lParam stays 0.
    EXPECT_EQ(disconnected.wParam, 7u);
    EXPECT_EQ(disconnected.lParam, 0);
    EXPECT_FALSE(disconnected.header.HasValue());
    EXPECT_FALSE(disconnected.payload.HasValue());
}

// For each kind of event that carries parties, one that cannot be written as an address makes the
// control post nothing at all.
TEST(CallControlEventsTest, PartyThatCannotBeWrittenSuppressesTheEvent) {
    const std::function<void(CCallControl&)> events[] = {
        [](CCallControl& c) {
            c.OnCallArrived(1, Unformattable(), Party("pbx:2"), 0, nullptr, "");
        },
        [](CCallControl& c) {
            c.OnCallArrived(1, Party("pbx:2"), Unformattable(), 0, nullptr, "");
        },
        [](CCallControl& c) { c.OnCallOriginated(2, "210", Unformattable(), Party("pbx:2"), ""); },
        [](CCallControl& c) {
            c.OnCallOriginatedEx(3, "", Party("pbx:2"), Unformattable(), "", "");
        },
        [](CCallControl& c) { c.OnCallIsSplit(4, 1, Party("pbx:2"), 2, Unformattable()); },
    };
    RecordingWindow window;
    CCallControl control(window.Handle(), 0);
    // All five events share one control and window, so one Total covers every one of them.
    for (const auto& fire : events) {
        fire(control);
    }
    // A marker behind them: once it is there, anything the events had posted would be too.
    control.OnMessagePlayed(99);
    ASSERT_TRUE(window.WaitFor(WM_CC_MESSAGE_PLAYED));
    // Only the marker was posted; a count above 1 would mean some event got through despite its
    // unformattable party.
    EXPECT_EQ(window.Total(), 1u);
}

}  // namespace

}  // namespace call_control_events_test
