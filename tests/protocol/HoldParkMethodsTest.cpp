/*
 * Checks hold, park, split and active call list messages. Built messages must write the expected
 * document and read back into one RecordCapture line. Received parameter lists are read, refused,
 * or read without a call. CallsListArrivedMethod::ParseStartTime is also checked on its own. The
 * RecordCapture lines show parties in brackets and each active call in braces, so wrong member
 * types and defaults are visible in the text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MessageCaseUtil.h"
#include "ProtocolTestUtil.h"
#include "RecordCapture.h"
#include "messages/calls/CallIsSplitMethod.h"
#include "messages/calls/CallsListArrivedMethod.h"
#include "messages/calls/GetActiveCallsMethod.h"
#include "messages/calls/HoldCallMethod.h"
#include "messages/calls/OnCallHeldMethod.h"
#include "messages/calls/OnCallParkedMethod.h"
#include "messages/calls/ParkCallMethod.h"
#include "messages/calls/SplitCallMethod.h"

namespace hold_park_methods_test {

using namespace msg;

namespace {

// Builds one active call for the list rows, with both parties given as address text and turned
// into Party values.
ActiveCallInfo ActiveCall(uint64_t id, const std::string& caller, const std::string& callee,
                          const std::string& guid, int64_t start, bool hold) {
    ActiveCallInfo call;
    call.callId = id;
    call.caller = Party(caller);
    call.callee = Party(callee);
    call.callGuid = guid;
    call.startTime = start;
    call.onHold = hold;
    return call;
}

// Rows cover flags written as booleans, the id-only split document, the struct of callissplit and
// the array of structs of callslistarrived.
TEST(HoldParkMethodsTest, BuildWriteReadExecute) {
    const BuildCase rows[] = {
        {"holdcall 42 with flag 1",
         [] {
             auto m = std::make_unique<HoldCallMethod>();
             // Flag 1 is written as boolean true, and flag 0 in the next row as false.
             m->SetParams(42, 1);
             return m;
         },
         CallHead(MethodIndex::HoldCall) + WrittenParams({S("42"), B(true)}) + kCallTail,
         "OnHoldCall 42 1"},
        {"holdcall 42 with flag 0",
         [] {
             auto m = std::make_unique<HoldCallMethod>();
             m->SetParams(42, 0);
             return m;
         },
         CallHead(MethodIndex::HoldCall) + WrittenParams({S("42"), B(false)}) + kCallTail,
         "OnHoldCall 42 0"},
        {"parkcall",
         [] {
             auto m = std::make_unique<ParkCallMethod>();
             m->SetParams(42, "700");
             return m;
         },
         CallHead(MethodIndex::ParkCall) + WrittenParams({S("42"), S("700")}) + kCallTail,
         "OnParkCall 42 700"},
        {"getcallslist",
         [] {
             auto m = std::make_unique<GetActiveCallsMethod>();
             m->SetParams(9, "201");
             return m;
         },
         CallHead(MethodIndex::GetActiveCalls) + WrittenParams({S("9"), S("201")}) + kCallTail,
         "OnGetActiveCalls 9 201"},
        {"splitcall is the id-only document",
         [] {
             auto m = std::make_unique<SplitCallMethod>();
             // Only the id is set, and the executed line shows the other fields as 0 and empty
             // brackets.
             m->SetId(42);
             return m;
         },
         CallHead(MethodIndex::SplitCall) + WrittenParams({S("42")}) + kCallTail,
         "OnSplitCall 42 0 [] 0 []"},
        {"callheld",
         [] {
             auto m = std::make_unique<OnCallHeldMethod>();
             m->SetParams(42, 1, 0);
             return m;
         },
         CallHead(MethodIndex::OnCallHeld) + WrittenParams({S("42"), B(true), B(false)}) +
             kCallTail,
         "OnCallHeld 42 1 0"},
        {"callparked",
         [] {
             auto m = std::make_unique<OnCallParkedMethod>();
             m->SetParams(42, "700", 1);
             return m;
         },
         CallHead(MethodIndex::OnCallParked) + WrittenParams({S("42"), S("700"), B(true)}) +
             kCallTail,
         "OnCallParked 42 700 1"},
        {"callissplit",
         [] {
             auto m = std::make_unique<CallIsSplitMethod>();
             // The party with a display name is written in full here, with its angle brackets
             // escaped in the document and the whole text shown in the executed line.
             m->SetParams(5, 6, Party("tel:300"), 7, Party("\"Desk\"<pbx:201>"));
             return m;
         },
         CallHead(MethodIndex::CallIsSplit) +
             Lines({"<param>",
                    "<value><string>5</string></value>",
                    "</param>",
                    "<param>",
                    "<value><struct>",
                    "<member>",
                    "<name>CallID1</name>",
                    "<value><string>6</string></value>",
                    "</member>",
                    "<member>",
                    "<name>UserInfo1</name>",
                    "<value><string>tel:300</string></value>",
                    "</member>",
                    "<member>",
                    "<name>CallID2</name>",
                    "<value><string>7</string></value>",
                    "</member>",
                    "<member>",
                    "<name>UserInfo2</name>",
                    "<value><string>\"Desk\"&lt;pbx:201&gt;</string></value>",
                    "</member>",
                    "</struct></value>",
                    "</param>"}) +
             kCallTail,
         "OnCallIsSplit 5 6 [tel:300] 7 [\"Desk\"<pbx:201>]"},
        {"callslistarrived with one call",
         [] {
             auto m = std::make_unique<CallsListArrivedMethod>();
             // CallID and StartTime go out as strings, -900 included, while OnHold goes out as int
             // 1.
             m->SetParams(3, "list", {ActiveCall(55, "pbx:201", "tel:555", "{G}", -900, true)});
             return m;
         },
         CallHead(MethodIndex::CallsListArrived) +
             Lines({"<param>",
                    "<value><string>3</string></value>",
                    "</param>",
                    "<param>",
                    "<value><string>list</string></value>",
                    "</param>",
                    "<param>",
                    "<value><array><data>",
                    "<value><struct>",
                    "<member>",
                    "<name>CallID</name>",
                    "<value><string>55</string></value>",
                    "</member>",
                    "<member>",
                    "<name>Caller</name>",
                    "<value><string>pbx:201</string></value>",
                    "</member>",
                    "<member>",
                    "<name>Callee</name>",
                    "<value><string>tel:555</string></value>",
                    "</member>",
                    "<member>",
                    "<name>CallGUID</name>",
                    "<value><string>{G}</string></value>",
                    "</member>",
                    "<member>",
                    "<name>StartTime</name>",
                    "<value><string>-900</string></value>",
                    "</member>",
                    "<member>",
                    "<name>OnHold</name>",
                    "<value><int>1</int></value>",
                    "</member>",
                    "</struct></value>",
                    "</data></array></value>",
                    "</param>"}) +
             kCallTail,
         "OnCallsListArrived 3 list 1 {55 [pbx:201] [tel:555] {G} -900 1}"},
        {"callslistarrived set twice keeps both calls",
         [] {
             auto m = std::make_unique<CallsListArrivedMethod>();
             m->SetParams(3, "a", {ActiveCall(1, "sip:201@pbx.local", "pbx:300", "g1", 10, false)});
             // A second SetParams adds its call after the first and replaces the name, so two
             // calls arrive under b.
             m->SetParams(3, "b", {ActiveCall(2, "pbx:202", "tel:7", "g2", 20, true)});
             return m;
         },
         "",
         "OnCallsListArrived 3 b 2 {1 [sip:201@pbx.local] [pbx:300] g1 10 0}"
         "{2 [pbx:202] [tel:7] g2 20 1}"},
        {"callslistarrived with an empty list writes an empty array",
         [] {
             auto m = std::make_unique<CallsListArrivedMethod>();
             // An empty list still writes an empty array, and the empty name leaves two spaces in
             // the executed line.
             m->SetParams(3, "", {});
             return m;
         },
         CallHead(MethodIndex::CallsListArrived) +
             WrittenParams({S("3"), S(""), "<value><array><data>\r\n</data></array></value>"}) +
             kCallTail,
         "OnCallsListArrived 3  0 "},
    };
    for (const BuildCase& row : rows) {
        // RecordCapture records these lines rather than DetailCallback.
        CheckBuildCase<RecordCapture>(row);
    }
}

// Each struct is read member by member: names ignore case, members of the wrong type stay at their
// default, missing members stay zero or empty, and elements that are not structs are skipped. A
// missing list, or one of another type, is read as an empty list, yet anything after a wrong list
// makes the request unreadable. OnHold 2 is read as 1, and StartTime text such as -12x gives -12.
TEST(HoldParkMethodsTest, ReceivedMessages) {
    namespace M = MethodIndex;
    const ReadCase rows[] = {
        {"callheld with two parameters", M::OnCallHeld, Params({S("42"), B(true)}), false, ""},
        {"callheld 42 true false", M::OnCallHeld, Params({S("42"), B(true), B(false)}), true,
         "OnCallHeld 42 1 0"},
        {"callheld with an int result", M::OnCallHeld, Params({S("42"), B(true), I(0)}), false, ""},
        {"callparked with a fourth parameter", M::OnCallParked,
         Params({S("42"), S("700"), B(true), B(true)}), false, ""},
        {"holdcall with a string flag", M::HoldCall, Params({S("42"), S("1")}), false, ""},
        {"parkcall without target", M::ParkCall, Params({S("42")}), false, ""},
        {"splitcall with a second param", M::SplitCall, Params({S("42"), S("x")}), false, ""},
        {"callissplit lacking CallID2, UserInfo1 an int", M::CallIsSplit,
         Params({S("5"),
                 St({{"callid1", S("6")}, {"UserInfo1", I(300)}, {"UserInfo2", S("pbx:201")}})}),
         true, "OnCallIsSplit 5 6 [] 0 [pbx:201]"},
        {"callissplit without struct", M::CallIsSplit, Params({S("5"), S("x")}), false, ""},
        {"callslistarrived without the list", M::CallsListArrived, Params({S("3"), S("t")}), true,
         "OnCallsListArrived 3 t 0 ", /*rewrites=*/false},
        {"callslistarrived whose list is of another type", M::CallsListArrived,
         Params({S("3"), S("t"), S("not a list")}), true, "OnCallsListArrived 3 t 0 ",
         /*rewrites=*/false},
        {"callslistarrived with something after a wrong list", M::CallsListArrived,
         Params({S("3"), S("t"), S("not a list"), A({})}), false, ""},
        {"callslistarrived start time, hold 2 and wrongly typed members", M::CallsListArrived,
         Params({S("3"), S("t"),
                 A({St({{"CallID", S("8")}, {"StartTime", S("900")}, {"OnHold", I(2)}}),
                    St({{"CallID", I(9)},
                        {"StartTime", I(900)},
                        {"OnHold", S("1")},
                        {"Caller", I(1)}}),
                    St({{"StartTime", S("  -12x")}, {"callguid", S("g")}})})}),
         true, "OnCallsListArrived 3 t 3 {8 [] []  900 1}{0 [] []  0 0}{0 [] [] g -12 0}"},
        {"callslistarrived callers of their own kinds", M::CallsListArrived,
         Params({S("3"), S("t"),
                 A({St({{"Caller", S("sip:201@pbx.local")}}), St({{"Caller", S("pbx:202")}})})}),
         true, "OnCallsListArrived 3 t 2 {0 [sip:201@pbx.local] []  0 0}{0 [pbx:202] []  0 0}"},
        {"callslistarrived skips elements that are not structs", M::CallsListArrived,
         Params({S("3"), S("t"), A({S("CallID"), I(5), A({}), St({{"CallID", S("4")}})})}), true,
         "OnCallsListArrived 3 t 1 {4 [] []  0 0}"},
    };
    // CheckReadCase handles each row with RecordCapture as the callback.
    for (const ReadCase& row : rows) {
        CheckReadCase<RecordCapture>(row);
    }
}

// Leading spaces and tabs are skipped, a sign is allowed, and reading stops at the first
// non-digit. Text with no digits gives 0, and out of range values stop at the int64 limits, as the
// rows show.
TEST(HoldParkMethodsTest, StartTimeReadsLikeStreamExtraction) {
    struct Row {
        const char* text;
        int64_t value;
    } rows[] = {{"900", 900},
                {" \t-12x", -12},
                {"+7", 7},
                {"abc", 0},
                {"", 0},
                {"-", 0},
                {"9223372036854775807", 9223372036854775807LL},
                {"99999999999999999999", 9223372036854775807LL},
                {"-9223372036854775808", INT64_MIN},
                {"-99999999999999999999", INT64_MIN}};
    // The row's text is the trace, so a failure names its input.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CallsListArrivedMethod::ParseStartTime(row.text), row.value);
    }
}

}  // namespace

}  // namespace hold_park_methods_test
