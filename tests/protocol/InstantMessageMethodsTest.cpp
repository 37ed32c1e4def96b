/*
 * Tests the instant-message and online-status methods in both directions: messages built with
 * SetParams, and received parameter lists. The first test feeds table rows to CheckBuildCase, and
 * each row holds a name, a builder lambda, the exact document the method should write and the
 * record a RecordCapture callback should hold. The second feeds ReadCase rows to CheckReadCase;
 * each row gives the method index, the raw params, whether they are accepted and the record
 * delivered. The last test checks that a recipient SendIMMethod cannot format leaves the method
 * unset and writing nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MessageCaseUtil.h"
#include "ProtocolTestUtil.h"
#include "RecordCapture.h"
#include "messages/im/IMArrivedMethod.h"
#include "messages/im/IncomingIMHandlingMethod.h"
#include "messages/im/ResponseIMMethod.h"
#include "messages/im/SendIMMethod.h"
#include "messages/im/UpdateCustomOnlineStatusMethod.h"
#include "messages/im/UpdateOnlineStatusMethod.h"

namespace instant_message_methods_test {

using namespace msg;

namespace {

// The body holds an ampersand, so every row that writes it also checks escaping: it appears as
// "hello &amp; bye" in documents and unescaped in records.
const MsgContent kHello{"text", "plain", "hello & bye"};

// A written struct of string members, in order.
std::string WrittenStrings(std::initializer_list<std::pair<const char*, const char*>> members) {
    // Values are pasted in without escaping, so callers pass text already in its written form.
    // Each member starts on a new CR LF line, and one more CR LF comes before the closing tags, so
    // the expected text matches the written layout byte for byte.
    std::string text = "<value><struct>";
    for (const auto& [name, value] : members) {
        text += "\r\n<member>\r\n<name>" + std::string(name) + "</name>\r\n<value><string>" +
                value + "</string></value>\r\n</member>";
    }
    return text + "\r\n</struct></value>";
}

TEST(InstantMessageMethodsTest, BuildWriteReadExecute) {
    // Each row is a name, a lambda returning the configured method, the expected document
    // (CallHead, the params, kCallTail) and the line the callback records.
    const BuildCase rows[] = {
        {"sendim without display and user name: five members, then the id",
         [] {
             // With empty display and user names, the DisplayName and UserName members are left
             // out, and the record shows an empty party "[]dn=" followed by 0.
             auto m = std::make_unique<SendIMMethod>();
             EXPECT_TRUE(m->SetParams(77, "201", Party("tel:555"), "", "", kHello));
             return m;
         },
         CallHead(MethodIndex::SendIM) +
             WrittenParams({WrittenStrings({{"From", "201"},
                                            {"To", "tel:555"},
                                            {"MsgType", "text"},
                                            {"MsgSubType", "plain"},
                                            {"MsgBody", "hello &amp; bye"}}),
                            S("77")}) +
             kCallTail,
         "OnSendIM 77 201 []dn= 0 [tel:555] text/plain:hello & bye"},
        {"sendim with display and user name",
         [] {
             // With both names set, DisplayName and UserName sit between To and MsgType. The
             // record shows a sender party built from them: the quoted display name followed by
             // <pbx:op>.
             auto m = std::make_unique<SendIMMethod>();
             m->SetParams(78, "201", Party("sip:300@pbx.local"), "Front Desk", "op", kHello);
             return m;
         },
         CallHead(MethodIndex::SendIM) +
             WrittenParams({WrittenStrings({{"From", "201"},
                                            {"To", "sip:300@pbx.local"},
                                            {"DisplayName", "Front Desk"},
                                            {"UserName", "op"},
                                            {"MsgType", "text"},
                                            {"MsgSubType", "plain"},
                                            {"MsgBody", "hello &amp; bye"}}),
                            S("78")}) +
             kCallTail,
         "OnSendIM 78 201 [\"Front Desk\"<pbx:op>]dn=Front Desk 0 [sip:300@pbx.local] "
         "text/plain:hello & bye"},
        {"imarrived",
         [] {
             // In the written From, only the angle brackets are escaped (&lt; &gt;) and the double
             // quotes stay raw. The record shows the text as it was given.
             auto m = std::make_unique<IMArrivedMethod>();
             m->SetParams(5, PartyInfo::KindPbx, "\"Desk\" <sip:202@pbx>", Party("pbx:202"),
                          Party("tel:201"), kHello);
             return m;
         },
         CallHead(MethodIndex::IMArrived) +
             WrittenParams({WrittenStrings({{"From", "\"Desk\" &lt;sip:202@pbx&gt;"},
                                            {"Contact", "pbx:202"},
                                            {"To", "tel:201"},
                                            {"MsgType", "text"},
                                            {"MsgSubType", "plain"},
                                            {"MsgBody", "hello &amp; bye"}}),
                            S("5")}) +
             kCallTail,
         "OnIMArrived 5 \"Desk\" <sip:202@pbx> [pbx:202] [tel:201] text/plain:hello & bye"},
        {"imarrived to a SIP recipient, contact formatted as the given kind",
         [] {
             // This row gives no document text, only the record. The contact was given as pbx:0044
             // with KindPstn and is recorded as pstn:0044, so the kind argument decides the
             // scheme.
             auto m = std::make_unique<IMArrivedMethod>();
             m->SetParams(6, PartyInfo::KindPstn, "x", Party("pbx:0044"),
                          Party("sip:201@pbx.local"), kHello);
             return m;
         },
         "", "OnIMArrived 6 x [pstn:0044] [sip:201@pbx.local] text/plain:hello & bye"},
        {"responseim taken: two parameters",
         [] {
             // Flag 1 writes true and drops the reason 5: only two params are written, and the
             // record shows reason 0.
             auto m = std::make_unique<ResponseIMMethod>();
             m->SetParams(7, 1, 5);
             return m;
         },
         CallHead(MethodIndex::ResponseIM) + WrittenParams({S("7"), B(true)}) + kCallTail,
         "OnResponseIM 7 1 0"},
        {"responseim refused with reason 4: three parameters",
         [] {
             // Flag 0 writes false followed by the reason as an int param, giving three params.
             auto m = std::make_unique<ResponseIMMethod>();
             m->SetParams(7, 0, 4);
             return m;
         },
         CallHead(MethodIndex::ResponseIM) + WrittenParams({S("7"), B(false), I(4)}) + kCallTail,
         "OnResponseIM 7 0 4"},
        {"responseim flag 2: false without reason",
         [] {
             // The second SetParams replaces the first. Flag 2 writes false like a refusal but
             // without the reason, so the record reads "7 0 0".
             auto m = std::make_unique<ResponseIMMethod>();
             m->SetParams(7, 0, 4);
             m->SetParams(7, 2, 4);
             return m;
         },
         CallHead(MethodIndex::ResponseIM) + WrittenParams({S("7"), B(false)}) + kCallTail,
         "OnResponseIM 7 0 0"},
        {"incomingimhandling 201 on, no id",
         [] {
             // Only the user and the flag are written, with no id param; flag 1 becomes true.
             auto m = std::make_unique<IncomingIMHandlingMethod>();
             m->SetParams("201", 1);
             return m;
         },
         CallHead(MethodIndex::IncomingIMHandling) + WrittenParams({S("201"), B(true)}) + kCallTail,
         "OnIncomingIMHandling 201 1"},
        {"incomingimhandling flag 5 is off",
         [] {
             // Flag 5 writes false, so among these rows only 1 turns handling on.
             auto m = std::make_unique<IncomingIMHandlingMethod>();
             m->SetParams("201", 5);
             return m;
         },
         CallHead(MethodIndex::IncomingIMHandling) + WrittenParams({S("201"), B(false)}) +
             kCallTail,
         "OnIncomingIMHandling 201 0"},
        {"onlinestatusupdate",
         [] {
             // The id comes first, then the user and the status, all as strings.
             auto m = std::make_unique<UpdateOnlineStatusMethod>();
             m->SetParams(8, "201", "Away");
             return m;
         },
         CallHead(MethodIndex::UpdateOnlineStatus) + WrittenParams({S("8"), S("201"), S("Away")}) +
             kCallTail,
         "OnUpdateOnlineStatus 8 201 Away"},
        {"updatecustomps",
         [] {
             // Same layout as the status update, with the custom text as a fourth string param.
             auto m = std::make_unique<UpdateCustomOnlineStatusMethod>();
             m->SetParams(9, "201", "Away", "back at 3");
             return m;
         },
         CallHead(MethodIndex::UpdateCustomOnlineStatus) +
             WrittenParams({S("9"), S("201"), S("Away"), S("back at 3")}) + kCallTail,
         "OnUpdateCustomOnlineStatus 9 201 Away back at 3"},
    };
    for (const BuildCase& row : rows) {
        CheckBuildCase<RecordCapture>(row);
    }
}

TEST(InstantMessageMethodsTest, ReceivedMessages) {
    namespace M = MethodIndex;
    // Builds the IMArrived struct with From fixed at "202" and body "hi". Passing false omits
    // MsgSubType, to test a struct that lacks a required member.
    auto im = [](const char* contact, const char* to, bool withSubType = true) {
        return withSubType ? St({{"From", S("202")},
                                 {"Contact", S(contact)},
                                 {"To", S(to)},
                                 {"MsgType", S("text")},
                                 {"MsgSubType", S("plain")},
                                 {"MsgBody", S("hi")}})
                           : St({{"From", S("202")},
                                 {"Contact", S(contact)},
                                 {"To", S(to)},
                                 {"MsgType", S("text")},
                                 {"MsgBody", S("hi")}});
    };
    // The boolean says whether the params are accepted. An empty record with true means the
    // document was read but nothing reached the callback.
    const ReadCase rows[] = {
        {"responseim 7 false without reason", M::ResponseIM, Params({S("7"), B(false)}), true,
         "OnResponseIM 7 0 0"},
        {"responseim 7 true with 9", M::ResponseIM, Params({S("7"), B(true), I(9)}), true,
         "OnResponseIM 7 1 0"},
        {"responseim reason of another type", M::ResponseIM, Params({S("7"), B(false), S("4")}),
         false, ""},
        {"responseim without the boolean", M::ResponseIM, Params({S("7")}), false, ""},
        {"imarrived with an empty contact", M::IMArrived, Params({im("", "tel:201"), S("5")}), true,
         "OnIMArrived 5 202 [] [tel:201] text/plain:hi"},
        {"imarrived without MsgSubType delivers nothing", M::IMArrived,
         Params({im("pbx:202", "tel:201", false), S("5")}), true, ""},
        {"imarrived whose To does not parse delivers an empty recipient", M::IMArrived,
         Params({im("pbx:202", ""), S("5")}), true, "OnIMArrived 5 202 [pbx:202] [] text/plain:hi"},
        {"imarrived whose contact does not parse delivers an empty contact", M::IMArrived,
         Params({im("sip:", "tel:201"), S("5")}), true,
         "OnIMArrived 5 202 [] [tel:201] text/plain:hi"},
        {"imarrived whose sender's name holds quotes keeps the name as sent", M::IMArrived,
         Params({im("\"Ann \"Baker\"\"&lt;sip:6669999@10.0.0.9&gt;", "tel:201"), S("5")}), true,
         "OnIMArrived 5 202 [\"Ann \\\"Baker\\\"\" <sip:6669999@10.0.0.9>] [tel:201] "
         "text/plain:hi"},
        {"imarrived with a member of another type delivers nothing", M::IMArrived,
         Params({St({{"From", I(202)},
                     {"Contact", S("")},
                     {"To", S("tel:201")},
                     {"MsgType", S("text")},
                     {"MsgSubType", S("plain")},
                     {"MsgBody", S("hi")}}),
                 S("5")}),
         true, ""},
        {"imarrived with the id first", M::IMArrived, Params({S("5"), im("", "tel:201")}), false,
         ""},
        {"sendim without From", M::SendIM, Params({St({{"To", S("tel:1")}}), S("6")}), true,
         "OnSendIM 6  []dn= 0 [] /:"},
        {"sendim whose To does not parse", M::SendIM,
         Params({St({{"From", S("201")}, {"To", S("")}, {"MsgBody", S("x")}}), S("6")}), true,
         "OnSendIM 6 201 []dn= 0 [] /:"},
        {"sendim with members of other types", M::SendIM,
         Params({St({{"From", S("201")},
                     {"To", S("tel:1")},
                     {"DisplayName", I(1)},
                     {"MsgType", S("text")},
                     {"MsgBody", I(2)}}),
                 S("6")}),
         true, "OnSendIM 6 201 []dn= 0 [tel:1] text/:"},
        {"incomingimhandling with an id first", M::IncomingIMHandling,
         Params({S("1"), S("201"), B(true)}), false, ""},
        {"updatecustomps with three parameters", M::UpdateCustomOnlineStatus,
         Params({S("9"), S("201"), S("Away")}), false, ""},
        {"onlinestatusupdate with an int status", M::UpdateOnlineStatus,
         Params({S("8"), S("201"), I(1)}), false, ""},
    };
    for (const ReadCase& row : rows) {
        CheckReadCase<RecordCapture>(row);
    }
}

TEST(InstantMessageMethodsTest, SendImRefusesARecipientItCannotFormat) {
    PartyInfo noHost;
    noHost.kind = PartyInfo::KindSip;
    noHost.number = "300";
    SendIMMethod method;
    // The SIP party has a number but no host, so SetParams returns false.
    EXPECT_FALSE(method.SetParams(77, "201", noHost, "", "", kHello));
    std::string out;
    // Nothing was set, so toXml fails and appends nothing to out.
    EXPECT_FALSE(method.toXml(out));
    EXPECT_EQ(out, "");
}

}  // namespace

}  // namespace instant_message_methods_test
