/*
 * Checks the call-leg messages by writing them as XML-RPC documents, reading documents back
 * through ParseMethodCall, and executing what was read against recording callbacks that log each
 * callback as one line of text. Write checks compare the exact document, including its CR LF line
 * ends. Read checks feed parameter lists and check two things: whether the reader accepts the
 * list, and what the executed method reports. Setters have to run before toXml, because toXml
 * fails and writes nothing while the method holds no id. The table tests pass each row to
 * CheckBuildCase or CheckReadCase, typed by the callback that records the calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "MessageCaseUtil.h"
#include "ProtocolTestUtil.h"
#include "RecordCapture.h"
#include "RecordingCallback.h"
#include "messages/ParseMethodCall.h"
#include "messages/calls/CallStateChangedMethod.h"
#include "messages/calls/CloseCallMethod.h"
#include "messages/calls/CreateCallMethod.h"
#include "messages/calls/GetCallGUIDMethod.h"
#include "messages/calls/GetCallGUIDResponseMethod.h"
#include "messages/calls/JoinCallsMethod.h"
#include "messages/calls/RedirectCallMethod.h"
#include "messages/calls/TransferCallMethod.h"
#include "messages/calls/UnjoinCallsMethod.h"

namespace {

// Head shared by every closecall document, up to and including the opening params tag, in the CR
// LF layout that toXml writes; tests append the params and the closing tags.
const char* kCloseCallHead =
    "<?xml version=\"1.0\"?>\r\n<methodCall>\r\n"
    "<methodName>Services.CallProcessingService.closecall</methodName>\r\n<params>\r\n";

TEST(CloseCallMethodTest, WritesExactDocument) {
    CloseCallMethod method;
    std::string out;
    // Without an id from SetParams, toXml returns false and leaves out untouched, so the string
    // stays empty.
    EXPECT_FALSE(method.toXml(out));  // no id yet
    EXPECT_EQ(out, "");

    // A number of 0 is left out of the document, so only the string id param is written, as the
    // expected text below shows.
    ASSERT_TRUE(method.SetParams(12, 0));  // the console passes 0: never sent
    ASSERT_TRUE(method.toXml(out));
    EXPECT_EQ(out, Lines({"<?xml version=\"1.0\"?>", "<methodCall>",
                          "<methodName>Services.CallProcessingService.closecall</methodName>",
                          "<params>", "<param>", "<value><string>12</string></value>", "</param>",
                          "</params>", "</methodCall>", ""}));

    ASSERT_TRUE(method.SetParams(12, 3));
    // Cleared so that the comparison below sees only the second document.
    out.clear();
    ASSERT_TRUE(method.toXml(out));
    // A nonzero number is added as a second param typed int, after the string id.
    EXPECT_EQ(out, kCloseCallHead + Lines({"<param>", "<value><string>12</string></value>",
                                           "</param>", "<param>", "<value><int>3</int></value>",
                                           "</param>", "</params>", "</methodCall>", ""}));
}

// Each row wraps its params in a closecall document and checks whether it parses, then checks the
// one callback the parsed method makes. The id must be a string and the optional number an int,
// and an empty param counts as absent and gives 0. A third param, any element after the params, a
// missing id or an id of another type each give Unsupported.
TEST(CloseCallMethodTest, ReadsAndExecutes) {
    struct Row {
        const char* name;
        const char* params;
        bool reads;
        const char* executed;
    } rows[] = {
        {"id only", "<param><value><string>12</string></value></param>", true, "OnCloseCall 12 0"},
        {"with number",
         "<param><value><string>12</string></value></param>"
         "<param><value><int>4</int></value></param>",
         true, "OnCloseCall 12 4"},
        {"empty optional param", "<param><value><string>12</string></value></param><param></param>",
         true, "OnCloseCall 12 0"},
        {"number of another type",
         "<param><value><string>12</string></value></param>"
         "<param><value><string>4</string></value></param>",
         false, ""},
        {"a third param",
         "<param><value><string>12</string></value></param>"
         "<param><value><int>4</int></value></param>"
         "<param><value><int>5</int></value></param>",
         false, ""},
        {"something after the params", "<param><value><string>12</string></value></param><extra/>",
         false, ""},
        {"no id", "", false, ""},
        {"id of another type", "<param><value><int>12</int></value></param>", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // No line breaks are written here, so the rows also show that the reader does not need the
        // CR LF layout that toXml produces.
        std::string doc = std::string(kCloseCallHead) + row.params + "</params></methodCall>";
        ParsedMethodCall parsed = ParseMethodCall(doc.c_str());
        // A rejected document must come back as Unsupported, not as any other outcome.
        ASSERT_EQ(parsed.outcome,
                  row.reads ? MethodCallOutcome::Parsed : MethodCallOutcome::Unsupported);
        if (!row.reads) {
            continue;
        }
        RecordingCallback callback;
        parsed.method->execute(callback);
        // One execute makes exactly one callback, so a row's single expected line covers
        // everything it reports.
        ASSERT_EQ(callback.calls.size(), 1u);
        EXPECT_EQ(callback.calls[0], row.executed);
    }
}

// The largest unsigned 64-bit id, 18446744073709551615, survives a write and a read unchanged,
// together with the number 9.
TEST(CloseCallMethodTest, WrittenDocumentReadsBack) {
    CloseCallMethod method;
    method.SetParams(18446744073709551615ull, 9);
    std::string out;
    ASSERT_TRUE(method.toXml(out));
    ParsedMethodCall parsed = ParseMethodCall(out.c_str());
    // A non-null method means the written document parsed.
    ASSERT_TRUE(parsed.method);
    RecordingCallback callback;
    parsed.method->execute(callback);
    EXPECT_EQ(callback.Last(), "OnCloseCall 18446744073709551615 9");
}

}  // namespace

namespace call_leg_methods_test {

using namespace msg;

namespace {

// Each BuildCase holds a builder lambda, the expected written document, and the callback text
// expected after the document is read back and executed.
TEST(CallLegMethodsTest, BuildWriteReadExecute) {
    const BuildCase rows[] = {
        {"createcall to the remote party: five parameters",
         [] {
             auto m = std::make_unique<CreateCallMethod>();
             // With service type 0 and no further text, only the first five params are written;
             // when read back, the callback shows the defaults 0 0 and empty trailing texts.
             EXPECT_TRUE(m->SetParams(9, "system", Party("tel:555"), "Front Desk", "201", 0, ""));
             return m;
         },
         CallHead(MethodIndex::CreateCall) +
             WrittenParams({S("9"), S("system"), S("tel:555"), S("Front Desk"), S("201")}) +
             kCallTail,
         "OnCreateCall 9 system [tel:555] Front Desk 201 0 0   "},
        {"createcall to the own phone with service type 5 and a blank caller number",
         [] {
             auto m = std::make_unique<CreateCallMethod>();
             // A blank caller number is written as it stands, and the nonzero service type 5 adds
             // a sixth param typed int.
             m->SetParams(10, "system", Party("pbx:201"), "Halyx Console", " ", 5, "");
             return m;
         },
         CallHead(MethodIndex::CreateCall) +
             WrittenParams({S("10"), S("system"), S("pbx:201"), S("Halyx Console"), S(" "), I(5)}) +
             kCallTail,
         "OnCreateCall 10 system [pbx:201] Halyx Console   5 0   "},
        {"createcall with service type 0 and a further text carries both",
         [] {
             auto m = std::make_unique<CreateCallMethod>();
             // A non-empty further text makes service type 0 be written as I(0), which keeps the
             // text in the seventh position.
             m->SetParams(11, "system", Party("tel:555"), "A", "B", 0, "more");
             return m;
         },
         CallHead(MethodIndex::CreateCall) +
             WrittenParams({S("11"), S("system"), S("tel:555"), S("A"), S("B"), I(0), S("more")}) +
             kCallTail,
         "OnCreateCall 11 system [tel:555] A B 0 0   more"},
        {"transfercall with the operator phone",
         [] {
             auto m = std::make_unique<TransferCallMethod>();
             // The transfer writes the string id, then the formatted target address, then the
             // text.
             EXPECT_TRUE(m->SetParams(7, Party("tel:300"), "201"));
             return m;
         },
         CallHead(MethodIndex::TransferCall) + WrittenParams({S("7"), S("tel:300"), S("201")}) +
             kCallTail,
         "OnTransferCall 7 [tel:300] 201"},
        {"transfercall without text",
         [] {
             auto m = std::make_unique<TransferCallMethod>();
             // Formatting drops the blank before the angle bracket, and the document escapes the
             // brackets as &lt; and &gt;; the empty text is left out, so only two params are
             // written.
             m->SetParams(7, Party("\"Front Desk\" <pbx:201>"), "");
             return m;
         },
         CallHead(MethodIndex::TransferCall) +
             WrittenParams({S("7"), S("\"Front Desk\"&lt;pbx:201&gt;")}) + kCallTail,
         "OnTransferCall 7 [\"Front Desk\"<pbx:201>] "},
        {"joincalls",
         [] {
             auto m = std::make_unique<JoinCallsMethod>();
             // Both call ids are written as strings.
             m->SetParams(5, 7);
             return m;
         },
         CallHead(MethodIndex::JoinCalls) + WrittenParams({S("5"), S("7")}) + kCallTail,
         "OnJoinCalls 5 7"},
        {"unjoincalls",
         [] {
             auto m = std::make_unique<UnjoinCallsMethod>();
             // The second id may be as large as the unsigned 64-bit maximum.
             m->SetParams(5, 18446744073709551615ull);
             return m;
         },
         CallHead(MethodIndex::UnjoinCalls) + WrittenParams({S("5"), S("18446744073709551615")}) +
             kCallTail,
         "OnUnjoinCalls 5 18446744073709551615"},
        {"getcallguid is id only and reports nothing",
         [] {
             auto m = std::make_unique<GetCallGUIDMethod>();
             // getcallguid carries only the id, and executing it makes no callback, so the
             // expected text is empty.
             m->SetId(42);
             return m;
         },
         CallHead(MethodIndex::GetCallGUID) + WrittenParams({S("42")}) + kCallTail, ""},
        {"redirectcall",
         [] {
             auto m = std::make_unique<RedirectCallMethod>();
             // Every target formats, so the struct's target array holds both, in list order.
             PartyList targets = {Party("tel:300"), Party("\"Front Desk\"<pbx:201>")};
             EXPECT_TRUE(m->SetParams(11, targets, "201", "Desk"));
             // SetParams takes the list by reference and leaves it empty after taking the parties.
             EXPECT_TRUE(targets.empty());
             return m;
         },
         CallHead(MethodIndex::RedirectCall) +
             Lines({"<param>",
                    "<value><string>11</string></value>",
                    "</param>",
                    "<param>",
                    "<value><struct>",
                    "<member>",
                    "<name>target</name>",
                    "<value><array><data>",
                    "<value><string>tel:300</string></value>",
                    "<value><string>\"Front Desk\"&lt;pbx:201&gt;</string></value>",
                    "</data></array></value>",
                    "</member>",
                    "<member>",
                    "<name>callerid</name>",
                    "<value><string>201</string></value>",
                    "</member>",
                    "<member>",
                    "<name>displayname</name>",
                    "<value><string>Desk</string></value>",
                    "</member>",
                    "</struct></value>",
                    "</param>"}) +
             kCallTail,
         "OnCallOfferRedirected 11 [tel:300][\"Front Desk\"<pbx:201>] 201 Desk"},
        {"redirectcall without caller id and display name",
         [] {
             auto m = std::make_unique<RedirectCallMethod>();
             // The suffix after the semicolon is kept in the bracketed target, and the empty
             // caller id and display name show as two trailing blanks.
             PartyList targets = {Party("vm:300;2")};
             m->SetParams(12, targets, "", "");
             return m;
         },
         "", "OnCallOfferRedirected 12 [vm:300;2]  "},
    };
    for (const BuildCase& row : rows) {
        // RecordCapture is the callback that records the calls of the read-back method.
        CheckBuildCase<RecordCapture>(row);
    }
}

// Each ReadCase names the method, its params as written values, whether the document reads, and
// the callback text expected. callstatechanged takes an optional int error code that defaults to
// 0. createcall accepts up to ten positions and prints position 7 last. A redirect reads with any
// struct: its member names match in any letter case, non-string and empty targets are skipped, and
// a missing or non-array target list gives no targets.
TEST(CallLegMethodsTest, ReceivedMessages) {
    namespace M = MethodIndex;
    // Used both to build the marked target and to build the expected address, so the row shows
    // that the reader cuts off the message-taker marker and its separator and prints a star in its
    // place.
    const std::string sipTarget = "sip:301@pbx.local";
    const ReadCase rows[] = {
        {"callstatechanged with two parameters", M::CallStateChanged, Params({S("5"), I(2)}), true,
         "OnCallStateChanged 5 2 0"},
        {"callstatechanged error with its code", M::CallStateChanged, Params({S("5"), I(6), I(17)}),
         true, "OnCallStateChanged 5 6 17"},
        {"callstatechanged with a fourth parameter", M::CallStateChanged,
         Params({S("5"), I(6), I(17), I(1)}), false, ""},
        {"callstatechanged with a string error code", M::CallStateChanged,
         Params({S("5"), I(6), S("17")}), false, ""},
        {"callstatechanged without state", M::CallStateChanged, Params({S("5")}), false, ""},
        {"joincalls", M::JoinCalls, Params({S("5"), S("7")}), true, "OnJoinCalls 5 7"},
        {"joincalls without second id", M::JoinCalls, Params({S("5")}), false, ""},
        {"unjoincalls", M::UnjoinCalls, Params({S("5"), S("7")}), true, "OnUnjoinCalls 5 7"},
        {"createcall with every position", M::CreateCall,
         Params({S("1"), S("system"), S("pstn:0044"), S("N"), S("C"), I(3), S("t7"), I(8), S("t9"),
                 S("t10")}),
         true, "OnCreateCall 1 system [pstn:0044] N C 3 8 t9 t10 t7"},
        {"createcall with an eleventh parameter", M::CreateCall,
         Params({S("1"), S("system"), S("pstn:0044"), S("N"), S("C"), I(3), S("t7"), I(8), S("t9"),
                 S("t10"), S("x")}),
         false, ""},
        {"createcall with an int at position 4", M::CreateCall,
         Params({S("1"), S("system"), S("tel:5"), I(5)}), false, ""},
        {"createcall whose destination does not parse passes only the originator", M::CreateCall,
         Params({S("1"), S("system"), S(""), S("N"), S("C"), I(3)}), true,
         "OnCreateCall 1 system []   0 0   "},
        {"createcall without destination", M::CreateCall, Params({S("1"), S("system")}), false, ""},
        {"transfercall with an empty target", M::TransferCall, Params({S("7"), S(""), S("201")}),
         true, "OnTransferCall 7 [] "},
        {"transfercall with an int text", M::TransferCall, Params({S("7"), S("tel:1"), I(201)}),
         false, ""},
        {"redirect to a message taker after a separator", M::RedirectCall,
         Params({S("11"), St({{"target", A({S(sipTarget + ";actor=\"msg-taker\"")})}})}), true,
         "OnCallOfferRedirected 11 [" + sipTarget + "]*  "},
        {"redirect marker at the very start of the text", M::RedirectCall,
         Params({S("11"), St({{"target", A({S("actor=\"msg-taker\"pbx:300")})}})}), true,
         "OnCallOfferRedirected 11 [pbx:300]*  "},
        {"redirect targets that are not strings are skipped", M::RedirectCall,
         Params({S("11"), St({{"TARGET", A({I(300), S("tel:300"), St({{"x", S("pbx:1")}}), S(""),
                                            S("pbx:201")})},
                              {"CallerID", S("201")},
                              {"displayname", I(4)}})}),
         true, "OnCallOfferRedirected 11 [tel:300][pbx:201] 201 "},
        {"redirect with an empty target list", M::RedirectCall,
         Params({S("11"), St({{"target", A({})}})}), true, "OnCallOfferRedirected 11   "},
        {"redirect whose target is not an array", M::RedirectCall,
         Params({S("11"), St({{"target", S("tel:300")}})}), true, "OnCallOfferRedirected 11   "},
        {"redirect without struct", M::RedirectCall, Params({S("11"), S("tel:300")}), false, ""},
        {"getcallguid with a second param", M::GetCallGUID, Params({S("42"), S("x")}), false, ""},
    };
    for (const ReadCase& row : rows) {
        CheckReadCase<RecordCapture>(row);
    }
}

// Each setter returns false when a party cannot be formatted into an address, and it leaves no id,
// so toXml writes nothing.
TEST(CallLegMethodsTest, SettersThatCannotFormatLeaveNothingToWrite) {
    PartyInfo noHost;  // a SIP party without host cannot be joined into an address
    // Of kind SIP, with a number but no host.
    noHost.kind = PartyInfo::KindSip;
    noHost.number = "201";
    std::string out;

    CreateCallMethod create;
    EXPECT_FALSE(create.SetParams(9, "system", noHost, "A", "B", 5, ""));
    EXPECT_FALSE(create.toXml(out));

    TransferCallMethod transfer;
    EXPECT_FALSE(transfer.SetParams(7, noHost, "201"));
    // After the failed transfer setter the method still has no id.
    EXPECT_FALSE(transfer.HasId());
    EXPECT_FALSE(transfer.toXml(out));

    RedirectCallMethod redirect;
    PartyList none;
    // An empty target list is refused in the same way.
    EXPECT_FALSE(redirect.SetParams(11, none, "201", "Desk"));
    EXPECT_FALSE(redirect.HasId());
    EXPECT_FALSE(redirect.toXml(out));
    // A target that cannot be formatted is left out of the list.
    PartyList mixed = {noHost, Party("tel:300")};
    // The setter succeeds as long as at least one target formats, and it still empties the list it
    // was given.
    EXPECT_TRUE(redirect.SetParams(11, mixed, "", ""));
    EXPECT_TRUE(mixed.empty());
    ASSERT_TRUE(redirect.toXml(out));
    auto back = ParseMethodCall(out.c_str());
    ASSERT_TRUE(back.method);
    RecordCapture callback;
    back.method->execute(callback);
    EXPECT_EQ(callback.Last(), "OnCallOfferRedirected 11 [tel:300]  ");
    // The dropped SIP party leaves no trace in the written document.
    EXPECT_EQ(out.find("sip:"), std::string::npos);

    // An empty caller name leaves a gap that shifts the service type into its place: such a
    // document cannot be read, which is why the exchange link always fills positions 4 and 5.
    CreateCallMethod gap;
    ASSERT_TRUE(gap.SetParams(9, "system", Party("pbx:201"), "", "x", 5, ""));
    out.clear();
    ASSERT_TRUE(gap.toXml(out));
    EXPECT_TRUE(ParseMethodCall(out.c_str()).IsUnsupported());
    // A default callstatechanged holds no id, so it has nothing to write.
    EXPECT_FALSE(CallStateChangedMethod().toXml(out));
}

// The GUID answer is written with the id and the GUID as string params inside a response document.
// The request reads the answer back into the typed answer, and executing that answer makes no
// callback.
TEST(CallLegMethodsTest, CallGuidAnswer) {
    GetCallGUIDMethod request;
    request.SetId(42);
    GetCallGUIDResponseMethod answer;
    std::string out;
    // Before SetParams the answer has no id, so toXml fails.
    EXPECT_FALSE(answer.toXml(out));
    answer.SetParams(42, "{A1B2}");
    ASSERT_TRUE(answer.toXml(out));
    EXPECT_EQ(out, kResponseHead + WrittenParams({S("42"), S("{A1B2}")}) + kResponseTail);
    auto back = request.ParseResponse(out.c_str());
    ASSERT_TRUE(back);
    // ParseResponse returns a base pointer, and the cast confirms the concrete answer type.
    auto* typed = dynamic_cast<GetCallGUIDResponseMethod*>(back.get());
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->GetId(), 42u);
    EXPECT_EQ(typed->GetGuid(), "{A1B2}");
    RecordingCallback callback;
    typed->execute(callback);
    EXPECT_TRUE(callback.calls.empty());

    // An answer without the GUID is taken as a fault answer carrying the id.
    auto partial = request.ParseResponse(ResponseDocument(Params({S("42")})).c_str());
    ASSERT_TRUE(partial);
    EXPECT_TRUE(partial->IsFault());
    EXPECT_EQ(partial->GetId(), 42u);
}

}  // namespace

}  // namespace call_leg_methods_test
