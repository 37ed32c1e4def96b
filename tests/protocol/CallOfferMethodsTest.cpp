/*
 * Checks the call-offer messages. It writes callarrived offers, a struct of members followed by
 * the string id, and incomingcallhandling switches, and checks the documents and the callbacks
 * after they are read back. It reads received offers and checks which member types count. Answers
 * to an offer go through CallArrivedMethod::ParseResponse into CallArrivedResponseMethod, where
 * the action decides whether the answer accepts, declines or redirects. The last test covers how
 * redirect targets are parsed, including how the message-taker marker is cut out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "MessageCaseUtil.h"
#include "MessageDocs.h"
#include "messages/calls/CallArrivedMethod.h"
#include "messages/calls/CallArrivedResponseMethod.h"
#include "messages/calls/IncomingCallHandlingMethod.h"
#include "protocol/FaultResponseMethod.h"
#include "protocol/RedirectTargets.h"
#include "xmlrpc/XmlRpcValueArray.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueString.h"

namespace call_offer_methods_test {

using namespace msg;

namespace {

// The written struct member line pair "<name>n</name>" CR LF and its string value.
std::string WrittenMember(const std::string& name, const std::string& value) {
    // Builds one written struct member in the CR LF layout that toXml produces; value is a written
    // value such as S("x").
    return "<member>\r\n<name>" + name + "</name>\r\n" + value + "\r\n</member>";
}

TEST(CallOfferMethodsTest, WritesOffersThatReadBack) {
    const BuildCase rows[] = {
        {"offer with every member",
         [] {
             auto m = std::make_unique<CallArrivedMethod>();
             // Contact is written with the same address as From, OrigCallID is written as string
             // text, and the id param comes after the struct.
             m->setParams(21, PartyInfo::KindPbx, "201", Party("\"Front Desk\"<pbx:100>"),
                          Party("sip:201@pbx.example"), 123, "guid-9");
             return m;
         },
         CallHead(MethodIndex::CallArrived) + "<param>\r\n<value><struct>\r\n" +
             WrittenMember("Ext", S("201")) + "\r\n" +
             WrittenMember("From", S("\"Front Desk\"&lt;pbx:100&gt;")) + "\r\n" +
             WrittenMember("To", S("sip:201@pbx.example")) + "\r\n" +
             WrittenMember("Contact", S("\"Front Desk\"&lt;pbx:100&gt;")) + "\r\n" +
             WrittenMember("OrigCallID", S("123")) + "\r\n" +
             WrittenMember("CallGUID", S("guid-9")) + "\r\n</struct></value>\r\n</param>\r\n" +
             WrittenParams({S("21")}) + kCallTail,
         "OnCallArrived 21 \"Front Desk\"<pbx:100> sip:201@pbx.example 123 ext guid-9"},
        {"offer from a number to a party without SIP host",
         [] {
             auto m = std::make_unique<CallArrivedMethod>();
             // The kind puts a pstn: prefix on the bare number in From, and the pbx party reads
             // back as tel:201.
             m->setParams(22, PartyInfo::KindPstn, "", Party("0044"), Party("pbx:201"), 0, "");
             return m;
         },
         "", "OnCallArrived 22 pstn:0044 tel:201 0 ext "},
        {"incomingcallhandling has no id",
         [] {
             auto m = std::make_unique<IncomingCallHandlingMethod>();
             // This message has no id, and its switch is written as a boolean, true for 1.
             m->setParams("201", 1);
             return m;
         },
         CallHead(MethodIndex::IncomingCallHandling) + WrittenParams({S("201"), B(true)}) +
             kCallTail,
         "OnIncomingCallHandling 201 1"},
        {"incomingcallhandling is on only for 1",
         [] {
             auto m = std::make_unique<IncomingCallHandlingMethod>();
             // Any value other than 1 is written as false.
             m->setParams("201", 2);
             return m;
         },
         "", "OnIncomingCallHandling 201 0"},
    };
    for (const BuildCase& row : rows) {
        CheckBuildCase(row);
    }
}

// In a received offer the struct must come first and the string id second. OrigCallID and CallGUID
// of other types keep their defaults, 0 and empty. Ext shows as ext whether it is a string or an
// int, and as noext when it is missing. A missing From, an empty To or an int From reads, yet
// delivers no callback.
TEST(CallOfferMethodsTest, ReadsReceivedOffers) {
    // Only forwards to St, so the rows read as offers.
    auto offer = [](std::initializer_list<std::pair<std::string, std::string>> members) {
        return St(members);
    };
    const ReadCase rows[] = {
        {"without OrigCallID", MethodIndex::CallArrived,
         Params({offer({{"Ext", S("201")}, {"From", S("tel:1")}, {"To", S("pbx:2")}}), S("5")}),
         true, "OnCallArrived 5 tel:1 pbx:2 0 ext "},
        {"with OrigCallID", MethodIndex::CallArrived,
         Params(
             {offer({{"From", S("tel:1")}, {"To", S("pbx:2")}, {"OrigCallID", S("123")}}), S("5")}),
         true, "OnCallArrived 5 tel:1 pbx:2 123 noext "},
        {"OrigCallID and CallGUID of other types", MethodIndex::CallArrived,
         Params({offer({{"From", S("tel:1")},
                        {"To", S("pbx:2")},
                        {"OrigCallID", I(123)},
                        {"CallGUID", I(4)},
                        {"Ext", I(7)}}),
                 S("5")}),
         true, "OnCallArrived 5 tel:1 pbx:2 0 ext "},
        {"without From", MethodIndex::CallArrived, Params({offer({{"To", S("pbx:2")}}), S("5")}),
         true, ""},
        {"an empty To", MethodIndex::CallArrived,
         Params({offer({{"From", S("tel:1")}, {"To", S("")}}), S("5")}), true, ""},
        {"From as an int", MethodIndex::CallArrived,
         Params({offer({{"From", I(1)}, {"To", S("pbx:2")}}), S("5")}), true, ""},
        {"id first", MethodIndex::CallArrived, Params({S("5"), offer({})}), false, ""},
        {"without id", MethodIndex::CallArrived, Params({offer({})}), false, ""},
        {"a third param", MethodIndex::CallArrived, Params({offer({}), S("5"), S("6")}), false, ""},
        {"incomingcallhandling without switch", MethodIndex::IncomingCallHandling,
         Params({S("201")}), false, ""},
        {"incomingcallhandling with an int switch", MethodIndex::IncomingCallHandling,
         Params({S("201"), I(1)}), false, ""},
    };
    for (const ReadCase& row : rows) {
        CheckReadCase(row);
    }
}

// params is the param list placed into a response document.
struct OfferAnswerRow {
    const char* name;
    std::string params;
    bool typed;            // read as CallArrivedResponseMethod (else: no answer or a fault)
    std::string executed;  // for a typed answer
};

// The action is matched in any letter case, and a missing or unknown action accepts; remotecontrol
// counts only as a boolean. A string second param overrides CallID, while a second param of
// another type, or a struct that is not first, gives no typed answer. A redirect reports how many
// of its targets parse, and a redirect in which no target parses becomes an accept that keeps
// callerid and displayname.
TEST(CallOfferMethodsTest, AnswersAcceptDeclineOrRedirect) {
    auto answer = [](std::initializer_list<std::pair<std::string, std::string>> members) {
        return St(members);
    };
    const OfferAnswerRow rows[] = {
        {"accept with remote control",
         Params({answer({{"CallID", S("7")},
                         {"action", S("accept")},
                         {"remotecontrol", B(true)},
                         {"callerid", S("201")},
                         {"displayname", S("Desk")}})}),
         true, "OnCallOfferAccepted 7 201 Desk 1"},
        {"remote control of another type",
         Params({answer({{"action", S("accept")}, {"remotecontrol", I(1)}}), S("7")}), true,
         "OnCallOfferAccepted 7   0"},
        {"decline in capitals",
         Params(
             {answer({{"CallID", S("7")}, {"action", S("DECLINE")}, {"reason", A({S("busy")})}})}),
         true, "OnCallDeclined 7"},
        {"no action accepts", Params({answer({{"CallID", S("7")}, {"remotecontrol", B(true)}})}),
         true, "OnCallOfferAccepted 7   0"},
        {"an unknown action accepts", Params({answer({{"CallID", S("7")}, {"action", S("hold")}})}),
         true, "OnCallOfferAccepted 7   0"},
        {"redirect",
         Params({answer({{"CallID", S("7")},
                         {"action", S("redirect")},
                         {"target", A({S("pbx:300"), I(5), S("tel:400;actor=\"msg-taker\"")})},
                         {"callerid", S("201")},
                         {"displayname", S("Desk")}})}),
         true, "OnCallOfferRedirected 7 2 201 Desk"},
        {"redirect to nothing that parses accepts",
         Params({answer({{"CallID", S("7")},
                         {"action", S("Redirect")},
                         {"target", A({S(""), S("sip:")})},
                         {"callerid", S("201")},
                         {"displayname", S("Desk")}})}),
         true, "OnCallOfferAccepted 7 201 Desk 0"},
        {"the second param replaces CallID",
         Params({answer({{"CallID", S("7")}, {"action", S("decline")}}), S("8")}), true,
         "OnCallDeclined 8"},
        {"a second param of another type", Params({answer({{"CallID", S("7")}}), I(8)}), false, ""},
        {"the struct second", Params({S("7"), answer({{"action", S("decline")}})}), false, ""},
    };
    for (const OfferAnswerRow& row : rows) {
        SCOPED_TRACE(row.name);
        CallArrivedMethod offer;
        auto read = offer.ParseResponse(ResponseDocument(row.params).c_str());
        const auto* typed = dynamic_cast<const CallArrivedResponseMethod*>(read.get());
        // A row that is not typed must still not read as a CallArrivedResponseMethod.
        ASSERT_EQ(typed != nullptr, row.typed);
        if (!typed) {
            continue;
        }
        // The answer reports the offer's method index, not a separate one.
        EXPECT_EQ(read->GetMethodIndex(), MethodIndex::CallArrived);
        DetailCallback callback;
        read->execute(callback);
        EXPECT_EQ(Joined(callback.calls), row.executed);
    }
}

// The reason is the first element of the reason array, and only when that element is a string; an
// int in first place gives an empty reason.
TEST(CallOfferMethodsTest, AnswerKeepsItsTexts) {
    CallArrivedMethod offer;
    auto read =
        offer.ParseResponse(ResponseDocument(Params({St({{"action", S("decline")},
                                                         {"reason", A({S("busy"), S("later")})},
                                                         {"callerid", S("201")}}),
                                                     S("9")}))
                                .c_str());
    const auto& answer = dynamic_cast<const CallArrivedResponseMethod&>(*read);
    EXPECT_EQ(answer.GetAction(), ActionResponseMethod::Decline);
    EXPECT_EQ(answer.GetReason(), "busy");
    EXPECT_EQ(answer.GetCallerId(), "201");

    auto odd = offer.ParseResponse(
        ResponseDocument(Params({St({{"action", S("decline")}, {"reason", A({I(3), S("x")})}})}))
            .c_str());
    EXPECT_EQ(dynamic_cast<const CallArrivedResponseMethod&>(*odd).GetReason(), "");

    // The console never answers an offer: its automatic answer has no struct.
    auto automatic = offer.newResponse(false);
    automatic->SetId(9);
    // The automatic answer writes an empty document, even once it holds an id.
    EXPECT_EQ(WrittenDoc(*automatic), "");
    // Asking for the fault form gives a fault answer.
    EXPECT_TRUE(offer.newResponse(true)->IsFault());
}

// A written answer puts the struct first and the string id after it, and it reads back as an
// accept with remote control on and an empty caller id and display name.
TEST(CallOfferMethodsTest, AnswerWritesStructFirst) {
    CallArrivedResponseMethod answer;
    auto s = std::make_unique<XmlRpcValueStruct>();
    s->AddMember("action", std::make_unique<XmlRpcValueString>("accept"));
    s->AddMember("remotecontrol", std::make_unique<XmlRpcValueBool>(true));
    // The struct is moved in, so the answer owns it.
    answer.SetStruct(std::move(s));
    answer.SetId(31);
    std::string doc = WrittenDoc(answer);
    EXPECT_EQ(doc, std::string(kResponseHead) + "<param>\r\n<value><struct>\r\n" +
                       WrittenMember("action", S("accept")) + "\r\n" +
                       WrittenMember("remotecontrol", B(true)) +
                       "\r\n</struct></value>\r\n</param>\r\n" + WrittenParams({S("31")}) +
                       kResponseTail);
    CallArrivedMethod offer;
    auto read = offer.ParseResponse(doc.c_str());
    ASSERT_TRUE(read);
    RecordingCallback callback;
    read->execute(callback);
    EXPECT_EQ(callback.Last(), "OnCallOfferAccepted 31   1");
}

// The marker is removed together with a semicolon or blank separator before it, and the party is
// flagged as a message taker. A bare number left after the marker reads as tel:, the marker alone
// fails to parse yet still sets the flag, and an empty text fails without the flag.
TEST(RedirectTargetsTest, MessageTakerMarkerIsCutOut) {
    struct Row {
        const char* text;
        bool parses;
        const char* address;
        bool messageTaker;
    } rows[] = {
        {"pbx:300", true, "pbx:300", false},
        {"sip:300@pbx.example;actor=\"msg-taker\"", true, "sip:300@pbx.example", true},
        {"tel:400 actor=\"msg-taker\"", true, "tel:400", true},
        {"actor=\"msg-taker\"201", true, "tel:201", true},  // no separator to cut
        {"actor=\"msg-taker\"", false, "", true},
        {"", false, "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        PartyInfo party;
        // A stale number is set first, and the rows that parse show it replaced in the formatted
        // address.
        party.number = "left over";
        ASSERT_EQ(ParseRedirectTarget(row.text, party), row.parses);
        EXPECT_EQ(party.IsMessageTaker(), row.messageTaker);
        if (row.parses) {
            std::string address;
            party.Format(address);
            EXPECT_EQ(address, row.address);
        }
    }
    // Entries that do not parse, such as the empty text, are left out; the marked entry keeps only
    // its number, 2.
    PartyList targets = ParseRedirectTargets({"pbx:1", "", "tel:2;actor=\"msg-taker\""});
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_FALSE(targets[0].IsMessageTaker());
    EXPECT_TRUE(targets[1].IsMessageTaker());
    EXPECT_EQ(targets[1].number, "2");
}

}  // namespace

}  // namespace call_offer_methods_test
