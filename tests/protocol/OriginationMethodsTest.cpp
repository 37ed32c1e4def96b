/*
 * Checks the call-origination notifications and their answers. Built notifications must write
 * exact documents; received ones must deliver the right callback or none; answers must read into
 * accept, decline or redirect. Expected texts are assembled with helpers such as CallHead, St, S
 * and Params, and each row goes to CheckBuildCase or CheckReadCase. Member names and action words
 * match in any letter case, while the order and count of params are strict.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MessageCaseUtil.h"
#include "MessageDocs.h"
#include "messages/calls/CallOriginatedExMethod.h"
#include "messages/calls/CallOriginatedExResponseMethod.h"
#include "messages/calls/CallOriginatedMethod.h"
#include "messages/calls/CallOriginatedResponseMethod.h"

namespace origination_methods_test {

using namespace msg;

namespace {

// A written struct member and its string value, each line ended by CR LF.
std::string WrittenMemberLine(const std::string& name, const std::string& value) {
    return "<member>\r\n<name>" + name + "</name>\r\n" + value + "\r\n</member>\r\n";
}

// The kind given to SetParams decides how To is written, and To loses its display name: "Front"
// goes out as plain pbx:300. String values are escaped, so the From name's angle brackets appear
// as &lt; and &gt; in the text but come back unescaped in the callback record.
TEST(OriginationMethodsTest, WritesNotificationsThatReadBack) {
    PartyInfo mailbox;
    mailbox.kind = PartyInfo::KindVm;
    mailbox.number = "300";
    mailbox.suffix = "2";
    const BuildCase rows[] = {
        {"calloriginated to a mailbox",
         [mailbox] {
             auto m = std::make_unique<CallOriginatedMethod>();
             m->SetParams(41, PartyInfo::KindVm, "201", Party("pbx:201"), mailbox, "9.");
             return m;
         },
         CallHead(MethodIndex::CallOriginated) + "<param>\r\n<value><struct>\r\n" +
             WrittenMemberLine("Ext", S("201")) + WrittenMemberLine("From", S("tel:201")) +
             WrittenMemberLine("To", S("vm:300;2")) + WrittenMemberLine("Pattern", S("9.")) +
             "</struct></value>\r\n</param>\r\n" + WrittenParams({S("41")}) + kCallTail,
         "OnCallOriginated 41 201 tel:201 vm:300;2 9."},
        {"calloriginatedex writes a named pbx party without its name",
         [] {
             auto m = std::make_unique<CallOriginatedExMethod>();
             m->SetParams(42, PartyInfo::KindPbx, "201", Party("\"Desk\" <sip:201@pbx.example>"),
                          Party("\"Front\"<pbx:300>"), "3xx", "0300");
             return m;
         },
         CallHead(MethodIndex::CallOriginatedEx) + "<param>\r\n<value><struct>\r\n" +
             WrittenMemberLine("Ext", S("201")) +
             WrittenMemberLine("From", S("\"Desk\" &lt;sip:201@pbx.example&gt;")) +
             WrittenMemberLine("To", S("pbx:300")) + WrittenMemberLine("Pattern", S("3xx")) +
             WrittenMemberLine("DialedNumber", S("0300")) + "</struct></value>\r\n</param>\r\n" +
             WrittenParams({S("42")}) + kCallTail,
         "OnCallOriginatedEx 42 201 \"Desk\" <sip:201@pbx.example> pbx:300 3xx 0300"},
    };
    for (const BuildCase& row : rows) {
        CheckBuildCase(row);
    }
}

// With KindSip, the To party, a pbx number without a host, cannot be written as a sip address. Its
// member is written as an empty string instead of the whole document failing.
TEST(OriginationMethodsTest, SipPartyWithoutHostIsWrittenEmpty) {
    CallOriginatedMethod method;
    method.SetParams(1, PartyInfo::KindSip, "201", Party("tel:5"), Party("pbx:300"), "");
    std::string doc = WrittenDoc(method);
    EXPECT_NE(doc.find(WrittenMemberLine("To", S(""))), std::string::npos) << doc;
    EXPECT_NE(doc.find(WrittenMemberLine("From", S("tel:5"))), std::string::npos) << doc;
    // The empty "To" does not parse, so such a notification reaches nobody.
    DetailCallback callback;
    ASSERT_TRUE(Receive(doc, callback));
    EXPECT_TRUE(callback.calls.empty());
}

// Each row gives the method index the params are read as. The boolean is false only where the
// param layout is wrong: no id, the id before the struct, or a third param. Member faults still
// read but deliver no callback, shown by an empty record: a missing DialedNumber or Pattern, an
// int Ext, or an empty From. The lower-case "ext" row shows member names match in any case.
TEST(OriginationMethodsTest, ReadsReceivedNotifications) {
    std::string full = St({{"Ext", S("201")},
                           {"From", S("tel:201")},
                           {"To", S("pbx:300")},
                           {"Pattern", S("p")},
                           {"DialedNumber", S("0300")}});
    std::string withoutDialed =
        St({{"ext", S("201")}, {"From", S("tel:201")}, {"To", S("pbx:300")}, {"Pattern", S("p")}});
    const ReadCase rows[] = {
        {"calloriginatedex", MethodIndex::CallOriginatedEx, Params({full, S("5")}), true,
         "OnCallOriginatedEx 5 201 tel:201 pbx:300 p 0300"},
        {"calloriginatedex without DialedNumber", MethodIndex::CallOriginatedEx,
         Params({withoutDialed, S("5")}), true, ""},
        {"the same as calloriginated", MethodIndex::CallOriginated, Params({withoutDialed, S("5")}),
         true, "OnCallOriginated 5 201 tel:201 pbx:300 p"},
        {"without Pattern", MethodIndex::CallOriginated,
         Params({St({{"Ext", S("201")}, {"From", S("tel:201")}, {"To", S("pbx:300")}}), S("5")}),
         true, ""},
        {"Ext as an int", MethodIndex::CallOriginated,
         Params({St({{"Ext", I(201)},
                     {"From", S("tel:201")},
                     {"To", S("pbx:300")},
                     {"Pattern", S("p")}}),
                 S("5")}),
         true, ""},
        {"From that does not parse", MethodIndex::CallOriginated,
         Params(
             {St({{"Ext", S("201")}, {"From", S("")}, {"To", S("pbx:300")}, {"Pattern", S("p")}}),
              S("5")}),
         true, ""},
        {"without id", MethodIndex::CallOriginated, Params({full}), false, ""},
        {"id first", MethodIndex::CallOriginatedEx, Params({S("5"), full}), false, ""},
        {"a third param", MethodIndex::CallOriginatedEx, Params({full, S("5"), S("6")}), false, ""},
    };
    for (const ReadCase& row : rows) {
        CheckReadCase(row);
    }
}

// extended picks the Ex request; typed says whether ParseResponse yields an ActionResponseMethod
// at all.
struct OriginationAnswerRow {
    const char* name;
    bool extended;
    std::string params;
    bool typed;
    std::string executed;
};

// The call id comes from a CallID member or else a second string param. A missing action declines.
// Redirect counts only for the extended answer, and falls back to accept when no target parses. A
// subscrid without digits reads as 0. A target with actor="msg-taker" is flagged as a message
// taker. A first param that is not a struct, or a second that is not a string, gives no typed
// answer.
TEST(OriginationMethodsTest, AnswersAcceptDeclineOrRedirect) {
    const OriginationAnswerRow rows[] = {
        {"accept", false,
         Params({St({{"CallID", S("7")}, {"action", S("Accept")}, {"subscrid", S("42")}})}), true,
         "OnOriginationAccepted 7 42"},
        {"accept without subscrid", false, Params({St({{"action", S("accept")}}), S("7")}), true,
         "OnOriginationAccepted 7 0"},
        {"no action declines", false, Params({St({{"CallID", S("7")}})}), true, "OnCallDeclined 7"},
        {"redirect is no action of the plain answer", false,
         Params(
             {St({{"CallID", S("7")}, {"action", S("redirect")}, {"target", A({S("pbx:300")})}})}),
         true, "OnCallDeclined 7"},
        {"extended answer without action declines too", true,
         Params({St({{"subscrid", S("42")}}), S("7")}), true, "OnCallDeclined 7"},
        {"extended redirect to a message taker", true,
         Params({St({{"CallID", S("7")},
                     {"action", S("REDIRECT")},
                     {"subscrid", S("42")},
                     {"target", A({S("sip:300@pbx.example;actor=\"msg-taker\"")})}})}),
         true, "OnOriginationRedirected 7 42 1"},
        {"extended redirect to nothing that parses accepts", true,
         Params({St({{"action", S("redirect")},
                     {"subscrid", S("42")},
                     {"target", A({S(""), I(300)})}}),
                 S("7")}),
         true, "OnOriginationAccepted 7 42"},
        {"extended decline", true, Params({St({{"action", S("decline")}}), S("7")}), true,
         "OnCallDeclined 7"},
        {"subscrid without digits", true,
         Params({St({{"action", S("accept")}, {"subscrid", S("x")}}), S("7")}), true,
         "OnOriginationAccepted 7 0"},
        {"first param not a struct", false, Params({S("7")}), false, ""},
        {"second param not a string", true, Params({St({}), I(7)}), false, ""},
    };
    for (const OriginationAnswerRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<XmlRpcRequestMethod> request;
        if (row.extended) {
            request = std::make_unique<CallOriginatedExMethod>();
        } else {
            request = std::make_unique<CallOriginatedMethod>();
        }
        auto read = request->ParseResponse(ResponseDocument(row.params).c_str());
        const auto* typed = dynamic_cast<const ActionResponseMethod*>(read.get());
        ASSERT_EQ(typed != nullptr, row.typed);
        if (!typed) {
            continue;
        }
        EXPECT_EQ(read->GetMethodIndex(), request->GetMethodIndex());
        EXPECT_EQ(row.extended,
                  dynamic_cast<const CallOriginatedExResponseMethod*>(typed) != nullptr);
        DetailCallback callback;
        read->execute(callback);
        EXPECT_EQ(Joined(callback.calls), row.executed);
        // Only the redirect row fills targets, and its first target must carry the message-taker
        // flag and the host of its sip address.
        if (!callback.targets.empty()) {
            EXPECT_TRUE(callback.targets.front().IsMessageTaker());
            EXPECT_EQ(callback.targets.front().host, "pbx.example");
        }
    }
}

// Both answer types start at Decline, so an answer from newResponse that was never read declines
// when executed. Such an answer writes no document even with an id set.
TEST(OriginationMethodsTest, NewAnswersDeclineAndCannotBeWritten) {
    CallOriginatedResponseMethod plain;
    CallOriginatedExResponseMethod extended;
    EXPECT_EQ(plain.GetAction(), ActionResponseMethod::Decline);
    EXPECT_EQ(extended.GetAction(), ActionResponseMethod::Decline);
    CallOriginatedExMethod notification;
    auto automatic = notification.newResponse(false);
    ASSERT_TRUE(dynamic_cast<CallOriginatedExResponseMethod*>(automatic.get()));
    automatic->SetId(5);
    EXPECT_EQ(WrittenDoc(*automatic), "");
    RecordingCallback callback;
    automatic->execute(callback);
    EXPECT_EQ(callback.Last(), "OnCallDeclined 5");
}

}  // namespace

}  // namespace origination_methods_test
