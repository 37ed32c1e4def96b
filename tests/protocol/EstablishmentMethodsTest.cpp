/*
 * Checks the call establishment and recording messages in both directions. The first test builds
 * each request, compares the written document with Head, the row's params and kTail, then feeds
 * that document back through Receive into a DetailCallback and expects exactly one recorded call.
 * Other tests check that requests lacking required values write nothing, and that hand-written
 * parameter lists are read, refused, or read without a call. The last test checks that list
 * contents reach the callback in full. Each row makes its own method and callback, so no state
 * carries between rows, except in ListsArriveInFull, which reuses one callback for two documents.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "MessageDocs.h"
#include "ProtocolTestUtil.h"
#include "messages/establishment/CallEstablishedMethod.h"
#include "messages/establishment/CheckActiveCallsMethod.h"
#include "messages/establishment/MissingCallsListArrivedMethod.h"
#include "messages/establishment/NotifyCallEstablishmentMethod.h"
#include "messages/establishment/RecordingCallClosedMethod.h"
#include "messages/establishment/RecordingCallStartedMethod.h"
#include "messages/establishment/RecordingStartedMethod.h"
#include "messages/establishment/RecordingStoppedMethod.h"
#include "messages/establishment/StartRecordingMethod.h"

namespace establishment_methods_test {

using namespace docs;

namespace {

// The head of a request document up to and including "<params>".
std::string Head(int index) {
    // Builds the expected start of a written request from a method index, so each row's
    // expectation uses the same name the method writes. The method-name line goes in as a C
    // string, like the literal lines around it.
    return Lines({"<?xml version=\"1.0\"?>", "<methodCall>",
                  (std::string("<methodName>") + GetMethodName(index) + "</methodName>").c_str(),
                  "<params>"});
}
// Shared end of every expected request document, appended after the row's params.
const std::string kTail = Lines({"</params>", "</methodCall>", ""});

// Each row writes a request that must match the expected text exactly and must read back into the
// one callback line given in executed. A mismatch either way fails the row named by SCOPED_TRACE.
TEST(EstablishmentMethodsTest, WritesExactDocumentsThatReadBack) {
    struct Row {
        const char* name;
        // A factory rather than a built method, so every row makes its method inside the loop and
        // the array of rows holds no method objects.
        std::function<std::unique_ptr<XmlRpcRequestMethod>()> build;
        std::string params;  // the written params, each line ended by CR LF
        // The single line DetailCallback records when the written document is received back, with
        // numbers and counts shown as text.
        const char* executed;
    } rows[] = {
        {"notifycallestablishment has no id",
         [] {
             auto m = std::make_unique<NotifyCallEstablishmentMethod>();
             // The argument 1 is written as boolean 1, and the document carries no id parameter at
             // all, only that boolean.
             m->setParams(1);
             return m;
         },
         Lines({"<param>", "<value><boolean>1</boolean></value>", "</param>"}),
         "OnNotifyCallEstablishment 1"},
        {"notifycallestablishment is on only for 1",
         [] {
             auto m = std::make_unique<NotifyCallEstablishmentMethod>();
             // A value other than 1, here 2, is written as boolean 0 and comes back as 0.
             m->setParams(2);
             return m;
         },
         Lines({"<param>", "<value><boolean>0</boolean></value>", "</param>"}),
         "OnNotifyCallEstablishment 0"},
        {"callestablished writes a pbx party without its name",
         [] {
             auto m = std::make_unique<CallEstablishedMethod>();
             // The party has a display name, yet only pbx:201 is written. The executed line reads
             // as id 5, kind 0, the address, 2 texts and last text t.
             m->setParams(5, 0, Party("\"Front Desk\"<pbx:201>"), {"a", "b"}, "t");
             return m;
         },
         Lines({"<param>", "<value><string>5</string></value>", "</param>", "<param>",
                "<value><int>0</int></value>", "</param>", "<param>",
                "<value><string>pbx:201</string></value>", "</param>", "<param>",
                "<value><array><data>", "<value><string>a</string></value>",
                "<value><string>b</string></value>", "</data></array></value>", "</param>",
                "<param>", "<value><string>t</string></value>", "</param>"}),
         "OnCallEstablished 5 0 pbx:201 2 t"},
        {"callestablished without texts writes no array",
         [] {
             auto m = std::make_unique<CallEstablishedMethod>();
             // With no texts the array parameter is left out, so the empty last text directly
             // follows the address. The executed line ends with a count of 0 and an empty text
             // after the last space.
             m->setParams(5, 5, Party("vm:300;2"), {}, "");
             return m;
         },
         Lines({"<param>", "<value><string>5</string></value>", "</param>", "<param>",
                "<value><int>5</int></value>", "</param>", "<param>",
                "<value><string>vm:300;2</string></value>", "</param>", "<param>",
                "<value><string></string></value>", "</param>"}),
         "OnCallEstablished 5 5 vm:300;2 0 "},
        {"recordingcallstarted",
         [] {
             auto m = std::make_unique<RecordingCallStartedMethod>();
             // The number after each address in the executed line, 3 for tel:100 and 0 for
             // pbx:200, comes from the address itself, though neither number was written.
             m->SetParams(8, Party("tel:100"), Party("pbx:200"));
             return m;
         },
         Lines({"<param>", "<value><string>8</string></value>", "</param>", "<param>",
                "<value><string>tel:100</string></value>", "</param>", "<param>",
                "<value><string>pbx:200</string></value>", "</param>"}),
         "OnRecordingCallStarted 8 tel:100 3 pbx:200 0"},
        {"recordingstopped writes its boolean",
         [] {
             auto m = std::make_unique<RecordingStoppedMethod>();
             m->SetParams(9, true);
             return m;
         },
         Lines({"<param>", "<value><string>9</string></value>", "</param>", "<param>",
                "<value><boolean>1</boolean></value>", "</param>"}),
         "OnRecordingStopped 9 1"},
        {"recordingcallclosed is id only",
         [] {
             auto m = std::make_unique<RecordingCallClosedMethod>();
             // SetId alone is enough for this request, which writes just the id parameter.
             m->SetId(4);
             return m;
         },
         Lines({"<param>", "<value><string>4</string></value>", "</param>"}),
         "OnRecordingCallClosed 4"},
        {"checkactivecalls",
         [] {
             auto m = std::make_unique<CheckActiveCallsMethod>();
             // Call ids are written as decimal strings, so the largest 64-bit value
             // 18446744073709551615 goes out in full and is still counted as one of 2 ids on
             // reading.
             m->setParams(3, {7, 18446744073709551615ull});
             return m;
         },
         Lines({"<param>", "<value><string>3</string></value>", "</param>", "<param>",
                "<value><array><data>", "<value><string>7</string></value>",
                "<value><string>18446744073709551615</string></value>", "</data></array></value>",
                "</param>"}),
         "OnCheckActiveCalls 3 2"},
        {"missingcallslistarrived with an empty list",
         [] {
             auto m = std::make_unique<MissingCallsListArrivedMethod>();
             // An empty list still writes an empty array, unlike the missing texts of
             // callestablished.
             m->setParams(3, {});
             return m;
         },
         Lines({"<param>", "<value><string>3</string></value>", "</param>", "<param>",
                "<value><array><data>", "</data></array></value>", "</param>"}),
         "OnMissingCallsListArrived 3 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto method = row.build();
        std::string doc = WrittenDoc(*method);
        // The head is built from the method's own index, so a row cannot pass with another
        // method's name.
        EXPECT_EQ(doc, Head(method->GetMethodIndex()) + row.params + kTail);
        DetailCallback callback;
        // Receive yields no value when the document cannot be read; otherwise it holds the lines
        // the callback recorded.
        auto calls = Receive(doc, callback);
        // ASSERT ends the row before calls is dereferenced when reading failed.
        ASSERT_TRUE(calls);
        ASSERT_EQ(calls->size(), 1u);
        EXPECT_EQ(calls->front(), row.executed);
    }
}

// Each request here lacks a value it needs, either all parameters or everything but the id, and
// toXml must return false for each.
TEST(EstablishmentMethodsTest, MissingValuesWriteNothing) {
    std::string out;
    EXPECT_FALSE(NotifyCallEstablishmentMethod().toXml(out));
    CallEstablishedMethod established;
    established.SetId(1);
    EXPECT_FALSE(established.toXml(out));
    CheckActiveCallsMethod check;
    check.SetId(1);
    EXPECT_FALSE(check.toXml(out));
    RecordingStartedMethod started;
    started.SetId(1);
    EXPECT_FALSE(started.toXml(out));
    EXPECT_FALSE(StartRecordingMethod().toXml(out));
    // The five calls share one output string, so an empty string at the end shows that none of
    // them appended partial text before refusing.
    EXPECT_EQ(out, "");
}

TEST(EstablishmentMethodsTest, ReadsAndExecutesReceivedNotices) {
    using MI = int;
    // Rows end in one of three ways: the document is not read (reads false), it is read but no
    // callback runs (executed empty), or it is read and exactly one call is recorded. An int where
    // a boolean is expected, or one parameter too many, is not read. An empty address or an empty
    // id parameter is read but calls nothing.
    struct Row {
        const char* name;
        MI index;
        std::string params;
        bool reads;
        const char* executed;  // "" : nothing called
    } rows[] = {
        {"boolean in an int element", MethodIndex::NotifyCallEstablishment, Params({Int(1)}), false,
         ""},
        {"notice with an id is one param too many", MethodIndex::NotifyCallEstablishment,
         Params({Str("1"), Bool(true)}), false, ""},
        {"established: a struct for the array is dropped", MethodIndex::CallEstablished,
         Params({Str("5"), Int(3), Str("tel:100"), Struct({Member("x", Int(1))}), Str("last")}),
         true, "OnCallEstablished 5 3 tel:100 0 last"},
        {"established: texts of other types are skipped", MethodIndex::CallEstablished,
         Params({Str("5"), Int(3), Str("tel:100"), Array({Str("a"), Int(7), Str("b")})}), true,
         "OnCallEstablished 5 3 tel:100 2 "},
        {"established: an empty address calls nothing", MethodIndex::CallEstablished,
         Params({Str("5"), Int(3), Str("")}), true, ""},
        {"established: the kind is required", MethodIndex::CallEstablished,
         Params({Str("5"), Str("tel:100")}), false, ""},
        {"established: nothing after the last text", MethodIndex::CallEstablished,
         Params({Str("5"), Int(3), Str("tel:100"), Array({}), Str("t"), Str("u")}), false, ""},
        {"recordingcallstarted passes both kinds", MethodIndex::RecordingCallStarted,
         Params({Str("8"), Str("tel:100"), Str("pbx:200")}), true,
         "OnRecordingCallStarted 8 tel:100 3 pbx:200 0"},
        {"recordingcallstarted with one party", MethodIndex::RecordingCallStarted,
         Params({Str("8"), Str("tel:100")}), false, ""},
        {"recordingcallstarted: an empty party calls nothing", MethodIndex::RecordingCallStarted,
         Params({Str("8"), Str("tel:100"), Str("")}), true, ""},
        {"startrecording", MethodIndex::StartRecording, Params({Str("2"), Str("file")}), true,
         "OnStartRecording 2 file"},
        {"recordingstarted with only the id calls nothing", MethodIndex::RecordingStarted,
         Params({Str("2")}), true, ""},
        {"recordingstarted with a string result", MethodIndex::RecordingStarted,
         Params({Str("2"), Str("1")}), false, ""},
        {"recordingstopped", MethodIndex::RecordingStopped, Params({Str("2"), Bool(false)}), true,
         "OnRecordingStopped 2 0"},
        {"stoprecording", MethodIndex::StopRecording, Params({Str("2")}), true,
         "OnStopRecording 2"},
        {"recordingsuspended", MethodIndex::RecordingSuspended, Params({Str("2")}), true,
         "OnRecordingSuspended 2"},
        {"recordingresumed", MethodIndex::RecordingResumed, Params({Str("2")}), true,
         "OnRecordingResumed 2"},
        {"id-only notice with a second param", MethodIndex::RecordingResumed,
         Params({Str("2"), Str("3")}), false, ""},
        {"checkactivecalls skips an int element", MethodIndex::CheckActiveCalls,
         Params({Str("1"), Array({Str("7"), Str("9"), Int(5)})}), true, "OnCheckActiveCalls 1 2"},
        {"checkactivecalls without id reads but calls nothing", MethodIndex::CheckActiveCalls,
         "<param></param>" + Params({Array({Str("7")})}), true, ""},
        {"checkactivecalls with an array in the id's place", MethodIndex::CheckActiveCalls,
         Params({Array({Str("7")})}), false, ""},
        {"checkactivecalls without anything", MethodIndex::CheckActiveCalls, "", true, ""},
        {"checkactivecalls with an int id", MethodIndex::CheckActiveCalls,
         Params({Int(1), Array({})}), false, ""},
        {"checkactivecalls: a string for the array is dropped", MethodIndex::CheckActiveCalls,
         Params({Str("1"), Str("7")}), true, ""},
        {"missingcallslistarrived needs its id", MethodIndex::MissingCallsListArrived,
         Params({Array({Str("7")})}), false, ""},
        {"missingcallslistarrived", MethodIndex::MissingCallsListArrived,
         Params({Str("4"), Array({Str("7"), Str("x")})}), true, "OnMissingCallsListArrived 4 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DetailCallback callback;
        // Call wraps the row's params into a full request document named by the row's index.
        auto calls = Receive(Call(row.index, row.params), callback);
        ASSERT_EQ(calls.has_value(), row.reads);
        // A refused document has no recorded calls to compare.
        if (!row.reads) {
            continue;
        }
        if (std::string(row.executed).empty()) {
            // The streamed front() is only evaluated when the expectation fails, that is when
            // calls is not empty, and it then names the unexpected call.
            EXPECT_TRUE(calls->empty()) << calls->front();
        } else {
            ASSERT_EQ(calls->size(), 1u);
            EXPECT_EQ(calls->front(), row.executed);
        }
    }
}

// Checks the collected values behind the counts in the executed lines, using the fields
// DetailCallback keeps.
TEST(EstablishmentMethodsTest, ListsArriveInFull) {
    DetailCallback callback;
    ASSERT_TRUE(Receive(Call(MethodIndex::CheckActiveCalls,
                             Params({Str("1"), Array({Str("7"), Str("9"), Int(5), Str("x")})})),
                        callback));
    // The array holds 7, 9, an int 5 and the text x. The int element is skipped, as in the
    // checkactivecalls row above, while x is kept and read as 0, giving three ids.
    EXPECT_EQ(callback.callIds, (std::vector<uint64_t>{7, 9, 0}));

    // The same callback receives a second document, and its texts field must hold the two strings
    // of the callestablished array.
    ASSERT_TRUE(Receive(Call(MethodIndex::CallEstablished,
                             Params({Str("5"), Int(0), Str("pbx:1"), Array({Str("a"), Str("b")})})),
                        callback));
    EXPECT_EQ(callback.texts, (std::vector<std::string>{"a", "b"}));
}

}  // namespace

}  // namespace establishment_methods_test
