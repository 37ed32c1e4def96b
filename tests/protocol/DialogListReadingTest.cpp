// A dialog list written the usual way is read in one go, straight into dialog records; anything
// else goes through the general value reading. Both must deliver the same dialogs for every text,
// so each row here is read both ways: through ParseMethodCall, and as values by the general
// reader followed by ReadDialogs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DialogListReadings.h"
#include "MessageCaseUtil.h"
#include "RecordCapture.h"
#include "messages/subscription/DialogArrivedMethod.h"

namespace dialog_list_reading_test {

using namespace msg;

namespace {

using dialoglist::ReadAsReceived;
using dialoglist::ReadAsValues;

// A dialog with every member, whose texts carry the entities &lt;, &amp; and &#13;; the expected
// deliveries show them decoded to <, & and a CR.
const std::string kFull =
    St({{"CallID", S("700123")},
        {"Local", S("\"Alice Martin\" &lt;sip:201@pbx.example.com&gt;")},
        {"Remote", S("sip:5551234@pbx.example.com")},
        {"CallType", I(1)},
        {"Dir", I(1)},
        {"DlgState", I(2)},
        {"Event", I(1)},
        {"Dur", I(12)},
        {"Replaces", S("700100")},
        {"CallState", I(3)},
        {"ReferredBy", S("\"Desk &amp; Co\" &lt;sip:300@pbx:5060;user=phone&gt;")},
        {"CallGUID", S("5f0c2d1e-&amp;-&#13;")}});

// A dialog without an int CallType, or an empty struct, drops the whole notification and delivers
// nothing. Numbers are read like atoi and clamped to the int range, and ids are clamped to the
// unsigned 64-bit maximum. "unreadable" marks text that the one-go path refuses, and for those
// rows no comparison with the general reading is made.
TEST(DialogListReadingTest, BothReadingsDeliverTheSameDialogs) {
    const struct Row {
        const char* name;
        std::string array;
        // Stated for the rows whose delivery is worth pinning down; the rest are checked only
        // against the general reading.
        const char* delivered;
    } rows[] = {
        {"every member, entities in the texts", A({kFull}),
         "OnDialogArrived 9 1 {700123 1 1 2 12 700100 rb=Desk & Co/300/pbx/5060 "
         "l=Alice Martin/201/pbx.example.com/ r=/5551234/pbx.example.com/:1 3 5f0c2d1e-&-\r}"},
        {"two dialogs, blank lines between every tag",
         "\r\n<value>\r\n<array>\r\n<data>\r\n" + kFull + "\r\n" +
             St({{"CallType", I(2)}, {"CallID", S("5")}}) + "\r\n</data>\r\n</array>\r\n</value>",
         nullptr},
        {"other text between tags is skipped",
         "<value>x<array>y<data>z<value>w<struct>v<member>u<name>CallType</name>t<value>s<int>4"
         "</int>r</value>q</member>p</struct>o</value>n</data>m</array>l</value>",
         "OnDialogArrived 9 1 {0 2 7 5 0 0 rb=/// l=/// r=///:4 0 }"},
        {"the first of two members counts, whatever its type",
         A({St({{"CallType", I(1)},
                {"Dir", S("1")},
                {"Dir", I(0)},
                {"Dur", I(5)},
                {"Dur", I(6)},
                {"CallType", I(3)}})}),
         "OnDialogArrived 9 1 {0 2 7 5 5 0 rb=/// l=/// r=///:1 0 }"},
        {"names in any case, entities in names are not decoded",
         A({St({{"CALLTYPE", I(1)}, {"d&#105;r", I(0)}, {"callid", S("&#10;55")}})}),
         "OnDialogArrived 9 1 {55 2 7 5 0 0 rb=/// l=/// r=///:1 0 }"},
        {"numbers as atoi reads them, clamped; ids clamped too",
         A({St({{"CallType", "<value><int> +12 </int></value>"},
                {"Dir", "<value><int>-2147483649</int></value>"},
                {"Dur", "<value><int>abc</int></value>"},
                {"Event", "<value><int></int></value>"},
                {"CallID", S("18446744073709551616")}})}),
         "OnDialogArrived 9 1 {18446744073709551615 -2147483648 0 5 0 0 rb=/// l=/// "
         "r=///:12 0 }"},
        {"a first dialog without its call type drops the notification",
         A({St({{"CallID", S("1")}}), kFull}), ""},
        {"a later dialog without its call type drops the notification",
         A({kFull, St({{"Dir", I(1)}})}), ""},
        {"a call type written as a string drops the notification", A({St({{"CallType", S("1")}})}),
         ""},
        {"empty struct and empty array", A({St({})}), ""},
        {"no dialogs at all", A({}), "OnDialogArrived 9 0 "},
        {"a member of another type after a dialog without its call type",
         A({St({{"Dir", I(1)}}), St({{"CallType", I(1)}, {"Dir", B(true)}})}), ""},
        {"a member of another type keeps the field's default",
         A({St({{"CallType", I(1)}, {"Dir", B(true)}, {"Dur", I(3)}})}),
         "OnDialogArrived 9 1 {0 2 7 5 3 0 rb=/// l=/// r=///:1 0 }"},
        {"i4 and a type spelt in capitals read as ints",
         A({St(
             {{"CallType", "<value><i4>2</i4></value>"}, {"Dir", "<value><INT>0</INT></value>"}})}),
         "OnDialogArrived 9 1 {0 0 7 5 0 0 rb=/// l=/// r=///:2 0 }"},
        {"a value without a type element is a string",
         A({St({{"CallType", I(1)}, {"CallGUID", "<value>g</value>"}})}), nullptr},
        {"elements that are not structs are skipped", A({S("x"), kFull, I(4)}), nullptr},
        {"an empty-element struct", A({"<value><struct/></value>", kFull}), nullptr},
        {"a CDATA section in a text",
         A({St({{"CallType", I(1)}, {"CallGUID", S("<![CDATA[a<b]]>")}})}),
         "OnDialogArrived 9 1 {0 2 7 5 0 0 rb=/// l=/// r=///:1 0 a<b}"},
        {"a comment between members",
         "<value><array><data><value><struct><member><name>CallType</name><value><int>1</int>"
         "</value></member><!-- c --><member><name>Dur</name><value><int>2</int></value>"
         "</member></struct></value></data></array></value>",
         "OnDialogArrived 9 1 {0 2 7 5 2 0 rb=/// l=/// r=///:1 0 }"},
        {"end tags in another letter case",
         "<value><array><data><value><struct><member><name>CallType</name><value><int>1</int>"
         "</value></member></STRUCT></VALUE></data></array></value>",
         "OnDialogArrived 9 1 {0 2 7 5 0 0 rb=/// l=/// r=///:1 0 }"},
        {"a blank inside a tag",
         "<value><array><data><value><struct ><member><name>CallType</name><value><int>1</int>"
         "</value></member></struct></value></data></array></value>",
         "OnDialogArrived 9 1 {0 2 7 5 0 0 rb=/// l=/// r=///:1 0 }"},
        {"something in data that is no value", "<value><array><data><x/></data></array></value>",
         "unreadable"},
        {"a struct in place of the array", kFull, "unreadable"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Goes through ParseMethodCall, the path that reads a usual list in one go.
        const std::string received = ReadAsReceived(row.array);
        if (row.delivered != nullptr) {
            EXPECT_EQ(received, row.delivered);
        }
        // Only readable texts are compared with the general value reading.
        if (received != "unreadable") {
            EXPECT_EQ(received, ReadAsValues(row.array));
        }
    }
}

// A list read in one go is written again as any other list, and grows as one when a dialog is
// added to it.
TEST(DialogListReadingTest, AListReadInOneGoIsWrittenAndExtendedAsValues) {
    ParsedMethodCall call =
        ParseMethodCall(CallDocument(MethodIndex::DialogArrived, Params({S("9"), A({kFull})})));
    ASSERT_EQ(call.outcome, MethodCallOutcome::Parsed);
    // The cast holds because the document is a dialogarrived call and it parsed.
    auto& method = static_cast<DialogArrivedMethod&>(*call.method);

    DialogArrivedMethod built;
    // Built from the decoded texts of kFull, so the equality below shows that the list read in one
    // go is escaped again when it is written.
    built.setParams(9, "700123", 1, 2, 1, 12, "700100", 3,
                    "\"Desk & Co\" <sip:300@pbx:5060;user=phone>",
                    "\"Alice Martin\" <sip:201@pbx.example.com>", "sip:5551234@pbx.example.com", 1,
                    "5f0c2d1e-&-\r");
    std::string written;
    ASSERT_TRUE(method.toXml(written));
    std::string expected;
    ASSERT_TRUE(built.toXml(expected));
    EXPECT_EQ(written, expected);

    // On a parsed list, setParams appends a second dialog rather than replacing the first, as the
    // count of 2 and both dialogs in the callback show.
    method.setParams(9, "56", 0, 0, 0, 0, "0", 0, "", "", "", 0, "");
    RecordCapture callback;
    method.execute(callback);
    EXPECT_EQ(Joined(callback.calls),
              "OnDialogArrived 9 2 {700123 1 1 2 12 700100 rb=Desk & Co/300/pbx/5060 "
              "l=Alice Martin/201/pbx.example.com/ r=/5551234/pbx.example.com/:1 3 5f0c2d1e-&-\r}"
              "{56 0 0 0 0 0 rb=/// l=/// r=///:0 0 }");
}

}  // namespace

}  // namespace dialog_list_reading_test
