/*
 * Exercises the method framework shared by the messages: message ids, written plain and fault
 * answers, the sorting of incoming calls, and the reading of answers to a request. Writing fails
 * until SetId or SetFault has been called, so tests set those before toXml and compare against
 * exact CR LF documents built with Lines. Answers are read through a request's ParseResponse,
 * which takes its answer object from newResponse. The throwing subclasses swap in their own answer
 * to show what comes back when parseParams throws.
 */
#include <gtest/gtest.h>

#include <string>

#include "ProtocolTestUtil.h"
#include "RecordingCallback.h"
#include "messages/ParseMethodCall.h"
#include "messages/calls/CloseCallMethod.h"
#include "protocol/FaultResponseMethod.h"
#include "protocol/IdOnlyRequestMethod.h"
#include "protocol/MethodTable.h"
#include "protocol/XmlRpcResponseMethod.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"

namespace {

// IdFromString skips leading blanks and takes digits up to the first other character, so "12abc"
// gives 12, while "", "abc" and "-5" give 0. Values beyond 64 bits clamp to the maximum:
// "18446744073709551616" is one above 2^64-1 and still reads as 18446744073709551615. The 19-digit
// row just below that checks that a long but valid value is not taken for an overflow.
TEST(MessageIdTest, ReadsLikeStreamExtraction) {
    struct Row {
        const char* text;
        uint64_t id;
    } rows[] = {{"12", 12},
                {"12abc", 12},
                {"abc", 0},
                {"", 0},
                {"  \t42", 42},
                {"0", 0},
                {"18446744073709551615", 18446744073709551615ull},
                {"99999999999999999999", 18446744073709551615ull},
                {"18446744073709551616", 18446744073709551615ull},
                {"1844674407370955161", 1844674407370955161ull},
                {"-5", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(IdFromString(row.text), row.id);
    }
    // Ids are written as plain decimal at both ends of the range.
    EXPECT_EQ(IdToString(0), "0");
    EXPECT_EQ(IdToString(18446744073709551615ull), "18446744073709551615");
}

// A new method holds id 0 with HasId false, so GetId alone cannot tell an unset id from a set
// zero; SetId stores the value and marks it present.
TEST(MessageIdTest, GetIdOfMissingOrOddIds) {
    CloseCallMethod method;
    EXPECT_EQ(method.GetId(), 0u);
    EXPECT_FALSE(method.HasId());
    method.SetId(77);
    EXPECT_EQ(method.GetId(), 77u);
    // The id param of an incoming call follows the same leading-digit rule, so the string "12abc"
    // yields 12 rather than a refusal.
    auto parsed = ParseMethodCall(
        "<methodCall><methodName>Services.CallProcessingService.closecall</methodName>"
        "<params><param><value><string>12abc</string></value></param></params></methodCall>");
    ASSERT_TRUE(parsed.method);
    EXPECT_EQ(parsed.method->GetId(), 12u);
}

// While no id is set, toXml returns false and leaves the output empty. SetId(0) counts as set, so
// zero is written as the string "0". The final empty entry makes the document end with a blank CR
// LF line.
TEST(DocumentTest, PlainAnswerIsExact) {
    XmlRpcResponseMethod answer(MethodIndex::CloseCall);
    std::string out;
    EXPECT_FALSE(answer.toXml(out));
    EXPECT_EQ(out, "");
    answer.SetId(0);
    ASSERT_TRUE(answer.toXml(out));
    EXPECT_EQ(out, Lines({"<?xml version=\"1.0\"?>", "<methodResponse>", "<params>", "<param>",
                          "<value><string>0</string></value>", "</param>", "</params>",
                          "</methodResponse>", ""}));
    EXPECT_EQ(answer.GetKind(), XmlRpcMethod::KindResponse);
}

// After two SetFault calls the struct still holds exactly two members, faultCode and faultString,
// and the document carries only the second call's code 1 and text.
TEST(DocumentTest, FaultAnswerIsExactAndSetFaultReplaces) {
    FaultResponseMethod fault;
    std::string out;
    EXPECT_FALSE(fault.toXml(out));
    fault.SetFault(7, "first");
    fault.SetFault(1, "Unknown XML RPC method");
    ASSERT_EQ(fault.GetFaultStruct()->Size(), 2u);
    ASSERT_TRUE(fault.toXml(out));
    EXPECT_EQ(out,
              Lines({"<?xml version=\"1.0\"?>", "<methodResponse>", "<fault>", "<value><struct>",
                     "<member>", "<name>faultCode</name>", "<value><int>1</int></value>",
                     "</member>", "<member>", "<name>faultString</name>",
                     "<value><string>Unknown XML RPC method</string></value>", "</member>",
                     "</struct></value>", "</fault>", "</methodResponse>", ""}));
}

// Text that is not well formed, lacks methodName or params, or has another root is NotMethodCall,
// even when its name is also unknown. A well-formed call is Unsupported when its full name is
// unknown or its params do not fit, such as an int id or extra params. Element names and the
// method name match in any letter case. The name may be split by a comment or held in CDATA, but a
// trailing blank is kept, which makes it unknown.
TEST(ParseMethodCallTest, Outcomes) {
    // The shared head of a closecall document, lines ended by CR LF; rows append params and
    // closing tags.
    const std::string closecall =
        "<?xml version=\"1.0\"?>\r\n<methodCall>\r\n<methodName>"
        "Services.CallProcessingService.closecall</methodName>\r\n<params>\r\n";
    struct Row {
        const char* name;
        std::string text;
        MethodCallOutcome outcome;
    } rows[] = {
        {"closecall",
         closecall + "<param><value><string>5</string></value></param></params>"
                     "</methodCall>\r\n\r\n",
         MethodCallOutcome::Parsed},
        {"upper-case elements",
         "<METHODCALL><MethodName>SERVICES.CALLPROCESSINGSERVICE.CLOSECALL</MethodName><PARAMS>"
         "<Param><VALUE><STRING>5</STRING></VALUE></Param></PARAMS></METHODCALL>",
         MethodCallOutcome::Parsed},
        {"no params element",
         "<methodCall><methodName>Services.CallProcessingService.closecall</methodName>"
         "</methodCall>",
         MethodCallOutcome::NotMethodCall},
        {"answer document",
         "<methodResponse><params><param><value><string>5</string></value></param></params>"
         "</methodResponse>",
         MethodCallOutcome::NotMethodCall},
        {"malformed", "<methodCall><methodName>x</methodCall>", MethodCallOutcome::NotMethodCall},
        {"end tags in other case",
         "<methodCall><methodName>Services.CallProcessingService.closecall</METHODNAME><params>"
         "<param><value><string>5</String></Value></param></PARAMS></methodcall>",
         MethodCallOutcome::Parsed},
        {"malformed after the parameters",
         closecall + "<param><value><string>5</string></value></param></params></methodCall>"
                     "<second/>",
         MethodCallOutcome::NotMethodCall},
        {"malformed inside a parameter",
         closecall + "<param><value><string>5</int></value></param></params></methodCall>",
         MethodCallOutcome::NotMethodCall},
        {"unknown name in a malformed document",
         "<methodCall><methodName>nosuch</methodName><params></params>",
         MethodCallOutcome::NotMethodCall},
        {"empty", "", MethodCallOutcome::NotMethodCall},
        {"unknown name",
         "<methodCall><methodName>Services.CallProcessingService.nosuch</methodName><params>"
         "</params></methodCall>",
         MethodCallOutcome::Unsupported},
        {"verb under the other prefix",
         "<methodCall><methodName>Services.SystemService.process</methodName><params>"
         "</params></methodCall>",
         MethodCallOutcome::Unsupported},
        {"name in two pieces around a comment",
         "<methodCall><methodName>Services.CallProcessing<!-- x -->Service.closecall</methodName>"
         "<params><param><value><string>5</string></value></param></params></methodCall>",
         MethodCallOutcome::Parsed},
        {"name under another element",
         "<methodCall><methodNom>Services.CallProcessingService.closecall</methodNom>"
         "<params><param><value><string>5</string></value></param></params></methodCall>",
         MethodCallOutcome::NotMethodCall},
        {"name in a CDATA section",
         "<methodCall><methodName><![CDATA[Services.CallProcessingService.closecall]]>"
         "</methodName><params><param><value><string>5</string></value></param></params>"
         "</methodCall>",
         MethodCallOutcome::Parsed},
        {"name with trailing blank",
         "<methodCall><methodName>Services.CallProcessingService.closecall </methodName><params>"
         "<param><value><string>5</string></value></param></params></methodCall>",
         MethodCallOutcome::Unsupported},
        {"params that do not read",
         closecall + "<param><value><int>5</int></value></param></params></methodCall>",
         MethodCallOutcome::Unsupported},
        {"extra parameter",
         closecall + "<param><value><string>5</string></value></param>"
                     "<param><value><int>1</int></value></param>"
                     "<param><value><int>1</int></value></param></params>"
                     "</methodCall>",
         MethodCallOutcome::Unsupported},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ParsedMethodCall parsed = ParseMethodCall(row.text.c_str());
        EXPECT_EQ(parsed.outcome, row.outcome);
        // Only Parsed comes with a method object; the other two outcomes give null.
        EXPECT_EQ(parsed.method != nullptr, row.outcome == MethodCallOutcome::Parsed);
        if (parsed.method) {
            EXPECT_EQ(parsed.method->GetKind(), XmlRpcMethod::KindRequest);
            EXPECT_EQ(parsed.method->GetMethodIndex(), MethodIndex::CloseCall);
        }
    }
    // A null text gives NotMethodCall, the same as empty or unreadable text.
    EXPECT_EQ(ParseMethodCall(nullptr).outcome, MethodCallOutcome::NotMethodCall);
}

// An id-only request as a family declares one.
class TestIdOnlyMethod : public IdOnlyRequestMethod {
public:
    TestIdOnlyMethod() : IdOnlyRequestMethod(MethodIndex::MessagePlayed) {}
    // Reports the stored id, so executing a read method shows which id was parsed.
    void execute(IRpcCallback& callback) override { callback.OnMessagePlayed(GetId()); }
};

// The written request holds the method name and exactly one string param with the id. Reading
// accepts only that shape: a second param, no param, or an int instead of the string makes
// parseParams return false.
TEST(IdOnlyRequestTest, WritesOneParamAndRefusesASecond) {
    TestIdOnlyMethod method;
    std::string out;
    EXPECT_FALSE(method.toXml(out));
    method.SetId(9);
    ASSERT_TRUE(method.toXml(out));
    EXPECT_EQ(out, Lines({"<?xml version=\"1.0\"?>", "<methodCall>",
                          "<methodName>Services.CallProcessingService.messageplayed</methodName>",
                          "<params>", "<param>", "<value><string>9</string></value>", "</param>",
                          "</params>", "</methodCall>", ""}));
    struct Row {
        const char* params;
        bool ok;
    } rows[] = {
        {"<param><value><string>9</string></value></param>", true},
        {"<param><value><string>9</string></value></param><param><value><string>1</string>"
         "</value></param>",
         false},
        {"", false},
        {"<param><value><int>9</int></value></param>", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.params);
        XMLBuffer buffer;
        buffer.Set("<params>" + std::string(row.params) + "</params>");
        XMLNavigator nav;
        nav.SetXMLSource(buffer);
        // parseParams starts with the navigator already on the params element, so each row first
        // steps onto it.
        ASSERT_TRUE(ExpectElement(nav, "params"));
        TestIdOnlyMethod read;
        EXPECT_EQ(read.parseParams(nav), row.ok);
    }
}

// expectAnswer says whether ParseResponse returns an object at all; executed is the callback
// record after execute, empty when nothing is reported.
struct ResponseRow {
    const char* name;
    std::string text;
    bool expectAnswer;
    bool fault;
    uint64_t id;
    std::string executed;
};

// A plain answer takes its id from the first string param and ignores further params. A fault
// reports id 0 and executes as OnFault with code and text; a missing faultString gives empty text.
// A string faultCode still yields a fault object, but it reports nothing. A non-struct fault, an
// int id, another root, or unreadable text all give null.
TEST(ParseResponseTest, AnswersFaultsAndUnreadableDocuments) {
    CloseCallMethod request;
    request.SetParams(31, 0);
    const std::string faultStart =
        "<methodResponse><fault><value><struct>"
        "<member><name>faultCode</name><value><int>4</int></value></member>";
    ResponseRow rows[] = {
        {"plain answer",
         "<methodResponse><params><param><value><string>31</string></value></param></params>"
         "</methodResponse>",
         true, false, 31, ""},
        {"plain answer with a further parameter",
         "<methodResponse><params><param><value><string>31</string></value></param>"
         "<param><value><int>1</int></value></param></params></methodResponse>",
         true, false, 31, ""},
        {"fault",
         faultStart + "<member><name>faultString</name><value><string>busy</string>"
                      "</value></member></struct></value></fault></methodResponse>",
         true, true, 0, "OnFault 0 4 busy"},
        {"fault without faultString", faultStart + "</struct></value></fault></methodResponse>",
         true, true, 0, "OnFault 0 4 "},
        {"fault whose code is a string",
         "<methodResponse><fault><value><struct><member><name>faultCode</name><value><string>4"
         "</string></value></member></struct></value></fault></methodResponse>",
         true, true, 0, ""},
        {"fault that is not a struct",
         "<methodResponse><fault><value><int>4</int></value></fault></methodResponse>", false,
         false, 0, ""},
        {"answer without id string",
         "<methodResponse><params><param><value><int>31</int></value></param></params>"
         "</methodResponse>",
         false, false, 0, ""},
        {"other element", "<methodResponse><other/></methodResponse>", false, false, 0, ""},
        {"method call", "<methodCall><params></params></methodCall>", false, false, 0, ""},
        {"malformed", "<methodResponse><params>", false, false, 0, ""},
        {"garbage", "\x01\x02<<<>>>", false, false, 0, ""},
    };
    for (const ResponseRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<XmlRpcResponseMethod> answer = request.ParseResponse(row.text.c_str());
        ASSERT_EQ(answer != nullptr, row.expectAnswer);
        if (!answer) {
            continue;
        }
        EXPECT_EQ(answer->IsFault(), row.fault);
        EXPECT_EQ(answer->GetId(), row.id);
        EXPECT_EQ(answer->GetMethodIndex(), MethodIndex::CloseCall);
        EXPECT_EQ(answer->GetKind(), XmlRpcMethod::KindResponse);
        RecordingCallback callback;
        answer->execute(callback);
        EXPECT_EQ(callback.Last(), row.executed);
    }
    // A null text gives no answer.
    EXPECT_FALSE(request.ParseResponse(nullptr));
    // An answer cannot be asked to read an answer.
    XmlRpcResponseMethod plain(1);
    EXPECT_FALSE(plain.ParseResponse(rows[0].text.c_str()));
}

// A request whose typed answer throws while reading; the exception must not leave ParseResponse.
class ThrowingAnswer : public XmlRpcResponseMethod {
public:
    ThrowingAnswer() : XmlRpcResponseMethod(MethodIndex::GetCallGUID) {}
    // Throws on every call, so any document that reaches the typed reading step takes the
    // exception path.
    bool parseParams(XMLNavigator&) override { throw std::out_of_range("bad answer"); }
};

class ThrowingRequest : public IdOnlyRequestMethod {
public:
    ThrowingRequest() : IdOnlyRequestMethod(MethodIndex::GetCallGUID) {}
    void execute(IRpcCallback&) override {}
    // Faults still come from MakeFault, so only a plain answer reaches the throwing parseParams.
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override {
        if (fault) {
            return MakeFault();
        }
        return std::make_unique<ThrowingAnswer>();
    }
};

// With a string id, the exception becomes a fault answer that keeps id 8. With an int id, no
// answer is returned at all, as for an ordinary request.
TEST(ParseResponseTest, ExceptionsWhileReadingGiveTheFaultOrNothing) {
    ThrowingRequest request;
    auto answer = request.ParseResponse(
        "<methodResponse><params><param><value><string>8</string></value></param></params>"
        "</methodResponse>");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->IsFault());
    EXPECT_EQ(answer->GetId(), 8u);
    EXPECT_FALSE(request.ParseResponse(
        "<methodResponse><params><param><value><int>8</int></value></param></params>"
        "</methodResponse>"));
}

// Both generic answers carry the request's index and the response kind but no id, so SetId is
// needed before writing. The fault variant has no fault struct until SetFault fills it.
TEST(NewResponseTest, GenericAnswersCarryTheRequestIndex) {
    CloseCallMethod request;
    auto plain = request.newResponse(false);
    auto fault = request.newResponse(true);
    EXPECT_FALSE(plain->IsFault());
    EXPECT_TRUE(fault->IsFault());
    for (auto* answer : {plain.get(), fault.get()}) {
        EXPECT_EQ(answer->GetMethodIndex(), MethodIndex::CloseCall);
        EXPECT_EQ(answer->GetKind(), XmlRpcMethod::KindResponse);
        EXPECT_FALSE(answer->HasId());
    }
    EXPECT_EQ(dynamic_cast<FaultResponseMethod*>(fault.get())->GetFaultStruct(), nullptr);
}

}  // namespace
