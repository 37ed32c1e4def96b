#include <gtest/gtest.h>

#include <string>

#include "ProtocolTestUtil.h"
#include "RecordingCallback.h"
#include "protocol/CloseCallMethod.h"
#include "protocol/ParseMethodCall.h"

namespace {

const char* kCloseCallHead =
    "<?xml version=\"1.0\"?>\r\n<methodCall>\r\n"
    "<methodName>Services.CallProcessingService.closecall</methodName>\r\n<params>\r\n";

TEST(CloseCallMethodTest, WritesExactDocument) {
    CloseCallMethod method;
    std::string out;
    EXPECT_FALSE(method.toXml(out));  // no id yet
    EXPECT_EQ(out, "");

    ASSERT_TRUE(method.SetParams(12, 0));  // the console passes 0: never sent
    ASSERT_TRUE(method.toXml(out));
    EXPECT_EQ(out, Lines({"<?xml version=\"1.0\"?>", "<methodCall>",
                          "<methodName>Services.CallProcessingService.closecall</methodName>",
                          "<params>", "<param>", "<value><string>12</string></value>", "</param>",
                          "</params>", "</methodCall>", ""}));

    ASSERT_TRUE(method.SetParams(12, 3));
    out.clear();
    ASSERT_TRUE(method.toXml(out));
    EXPECT_EQ(out, kCloseCallHead + Lines({"<param>", "<value><string>12</string></value>",
                                           "</param>", "<param>", "<value><int>3</int></value>",
                                           "</param>", "</params>", "</methodCall>", ""}));
}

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
        std::string doc = std::string(kCloseCallHead) + row.params + "</params></methodCall>";
        ParsedMethodCall parsed = ParseMethodCall(doc.c_str());
        ASSERT_EQ(parsed.outcome,
                  row.reads ? MethodCallOutcome::Parsed : MethodCallOutcome::Unsupported);
        if (!row.reads) {
            continue;
        }
        RecordingCallback callback;
        parsed.method->execute(callback);
        ASSERT_EQ(callback.calls.size(), 1u);
        EXPECT_EQ(callback.calls[0], row.executed);
    }
}

TEST(CloseCallMethodTest, WrittenDocumentReadsBack) {
    CloseCallMethod method;
    method.SetParams(18446744073709551615ull, 9);
    std::string out;
    ASSERT_TRUE(method.toXml(out));
    ParsedMethodCall parsed = ParseMethodCall(out.c_str());
    ASSERT_TRUE(parsed.method);
    RecordingCallback callback;
    parsed.method->execute(callback);
    EXPECT_EQ(callback.Last(), "OnCloseCall 18446744073709551615 9");
}

}  // namespace
