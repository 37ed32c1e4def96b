/*
 * Checks the subscription requests and the notifications that follow them. Each is built through
 * its setters and compared with the exact XML it writes, assembled here from WrittenStruct and
 * WrittenStructMember, and with the line RecordCapture records when it executes. Received
 * parameter lists tolerate members of the wrong type or letter case, which fall back to defaults
 * or carried-over values, while a wrong parameter count or shape fails the read. Separate tests
 * pin the written order of extension list members, the buffer sizing for a large list, and the
 * Subscribe answer, which unlike the sign-in answers carries the subscription id.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MessageCaseUtil.h"
#include "ProtocolTestUtil.h"
#include "RecordCapture.h"
#include "messages/subscription/DialogArrivedMethod.h"
#include "messages/subscription/ExtListArrivedMethod.h"
#include "messages/subscription/MWIListArrivedMethod.h"
#include "messages/subscription/PresenceArrivedMethod.h"
#include "messages/subscription/PresenceListArrivedMethod.h"
#include "messages/subscription/SubscribeMethod.h"
#include "messages/subscription/SubscribeResponseMethod.h"
#include "messages/subscription/UnsubscribeMethod.h"

namespace subscription_methods_test {

using namespace msg;

namespace {

// Builds one member exactly as the writer lays it out. For CW with I(0) the result is CRLF,
// <member>, CRLF, <name>CW</name>, CRLF, the I(0) text, CRLF and </member>, in that order.
std::string WrittenStructMember(const char* name, const std::string& value) {
    return "\r\n<member>\r\n<name>" + std::string(name) + "</name>\r\n" + value + "\r\n</member>";
}

// A written struct value: its members, each as WrittenStructMember() gives it.
std::string WrittenStruct(std::initializer_list<std::string> members) {
    // With no members the result is <value><struct>, a CRLF and </struct></value>. That is the
    // empty struct written for a presence list with nothing present.
    std::string text = "<value><struct>";
    for (const std::string& member : members) {
        text += member;
    }
    return text + "\r\n</struct></value>";
}

TEST(SubscriptionMethodsTest, BuildWriteReadExecute) {
    // Rows with an empty document pin only the recorded line.
    const BuildCase rows[] = {
        {"subscribe to the extension list: no struct",
         [] {
             auto m = std::make_unique<SubscribeMethod>();
             // The extension list subscription writes only the id and type 6. The missing
             // extension records as a trailing blank.
             m->SetExtListParams(100);
             return m;
         },
         CallHead(MethodIndex::Subscribe) + WrittenParams({S("100"), I(6)}) + kCallTail,
         "OnSubscribe 100 6 "},
        {"subscribe to call records",
         [] {
             auto m = std::make_unique<SubscribeMethod>();
             m->SetDialogParams(1, "999");  // replaced by the next setter: no struct remains
             // Call records subscribe as type 2, again without a struct.
             m->SetCdrParams(101);
             return m;
         },
         CallHead(MethodIndex::Subscribe) + WrittenParams({S("101"), I(2)}) + kCallTail,
         "OnSubscribe 101 2 "},
        {"subscribe to voice mail",
         [] {
             auto m = std::make_unique<SubscribeMethod>();
             // Voice mail is type 10 and carries the extension in a struct member named extension.
             m->SetMailParams(102, "201");
             return m;
         },
         CallHead(MethodIndex::Subscribe) +
             WrittenParams(
                 {S("102"), I(10), WrittenStruct({WrittenStructMember("extension", S("201"))})}) +
             kCallTail,
         "OnSubscribe 102 10 201"},
        {"subscribe to dialogs",
         [] {
             auto m = std::make_unique<SubscribeMethod>();
             // Dialogs subscribe as type 3 and record their extension like voice mail.
             m->SetDialogParams(103, "202");
             return m;
         },
         "", "OnSubscribe 103 3 202"},
        {"subscribe to presence with the flag",
         [] {
             auto m = std::make_unique<SubscribeMethod>();
             // The flag chooses the type: true gives 9 and false gives 4, as this row and the next
             // one record.
             m->SetPresenceParams(104, "203", true);
             return m;
         },
         "", "OnSubscribe 104 9 203"},
        {"subscribe to presence without the flag",
         [] {
             auto m = std::make_unique<SubscribeMethod>();
             m->SetPresenceParams(105, "203", false);
             return m;
         },
         "", "OnSubscribe 105 4 203"},
        {"unsubscribe is the id only",
         [] {
             auto m = std::make_unique<UnsubscribeMethod>();
             // Only the id is written, and executing records the second argument as 0.
             m->setParams(100);
             return m;
         },
         CallHead(MethodIndex::Unsubscribe) + WrittenParams({S("100")}) + kCallTail,
         "OnUnsubscribe 100 0"},
        {"prsarrived 1 is true",
         [] {
             auto m = std::make_unique<PresenceArrivedMethod>();
             // 1 is written as boolean true and 2 as false, so a non-zero value alone does not
             // make it true.
             m->setParams(7, 1);
             return m;
         },
         CallHead(MethodIndex::PresenceArrived) + WrittenParams({S("7"), B(true)}) + kCallTail,
         "OnPresenceArrived 7 1"},
        {"prsarrived 2 is false",
         [] {
             auto m = std::make_unique<PresenceArrivedMethod>();
             m->setParams(7, 2);
             return m;
         },
         "", "OnPresenceArrived 7 0"},
        {"prslistarrived: struct first, DND 5 written as 1",
         [] {
             auto m = std::make_unique<PresenceListArrivedMethod>();
             // The struct comes before the id. Members whose flag is false are left out, FWD here,
             // and DND's value 5 is written as 1. On reading back, the omitted forward value
             // returns as 0, not 9.
             m->setParams(8, true, 5, false, 9, true, 0, true, "Away");
             return m;
         },
         CallHead(MethodIndex::PresenceListArrived) +
             WrittenParams(
                 {WrittenStruct({WrittenStructMember("DND", I(1)), WrittenStructMember("CW", I(0)),
                                 WrittenStructMember("Status", S("Away"))}),
                  S("8")}) +
             kCallTail,
         "OnPresenceListArrived 8 1 1 0 0 1 0 1 Away"},
        {"prslistarrived with nothing present",
         [] {
             auto m = std::make_unique<PresenceListArrivedMethod>();
             // With every flag false the struct is empty and the status text is dropped too, so
             // reading back gives zeros and an empty status.
             m->setParams(8, false, 1, false, 1, false, 1, false, "x");
             return m;
         },
         CallHead(MethodIndex::PresenceListArrived) +
             WrittenParams({"<value><struct>\r\n</struct></value>", S("8")}) + kCallTail,
         "OnPresenceListArrived 8 0 0 0 0 0 0 0 "},
        {"dlgarrived defaults are left out and read back",
         [] {
             auto m = std::make_unique<DialogArrivedMethod>();
             // Only CallType is written for these values, in one struct inside the array, and
             // reading back restores defaults for every other member.
             m->setParams(9, "0", 2, 5, 7, -1, "0", 0, "", "", "", 3, "");
             return m;
         },
         CallHead(MethodIndex::DialogArrived) +
             WrittenParams({S("9"), "<value><array><data>\r\n" +
                                        WrittenStruct({WrittenStructMember("CallType", I(3))}) +
                                        "\r\n</data></array></value>"}) +
             kCallTail,
         "OnDialogArrived 9 1 {0 2 7 5 0 0 rb=/// l=/// r=///:3 0 }"},
        {"dlgarrived with every member, twice",
         [] {
             auto m = std::make_unique<DialogArrivedMethod>();
             m->setParams(9, "55", 1, 4, 2, 30, "54", 1, "sip:300@pbx.local",
                          "\"Desk\" <sip:201@pbx.local:5060>", "sip:555@gw", 2, "{G}");
             // A second setParams appends another dialog instead of replacing the first, so the
             // record counts 2.
             m->setParams(9, "56", 0, 0, 0, 0, "0", 0, "", "", "", 0, "");
             return m;
         },
         "",
         "OnDialogArrived 9 2 {55 1 2 4 30 54 rb=/300/pbx.local/ l=Desk/201/pbx.local/5060 "
         "r=/555/gw/:2 1 {G}}{56 0 0 0 0 0 rb=/// l=/// r=///:0 0 }"},
        {"mwilistarrived",
         [] {
             auto m = std::make_unique<MWIListArrivedMethod>();
             // A default MwiInfo records as 5 followed by four -1 values.
             m->setParams(10, {MwiInfo{5, 2, 1, 0, 0}, MwiInfo{}});
             return m;
         },
         "", "OnMWIListArrived 10 2 {5 2 1 0 0}{5 -1 -1 -1 -1}"},
        {"extlistarrived",
         [] {
             auto m = std::make_unique<ExtListArrivedMethod>();
             ExtListEntryList list = {{"201", "Front Desk", "sip:201@pbx", 0, 1},
                                      {"300", "Park", "sip:300@pbx", -1, 3}};
             m->setParams(11, list);
             // setParams takes the entries out of the caller's list, which is empty afterwards.
             EXPECT_TRUE(list.empty());
             return m;
         },
         "", "OnExtListArrived 11 2 {201|Front Desk|sip:201@pbx|0|1}{300|Park|sip:300@pbx|-1|3}"},
    };
    for (const BuildCase& row : rows) {
        // The expected lines show list elements in braces, which RecordingCallback alone would
        // drop, so these rows are checked with RecordCapture.
        CheckBuildCase<RecordCapture>(row);
    }
}

TEST(SubscriptionMethodsTest, ExtensionListMembersInOrder) {
    ExtListArrivedMethod method;
    // The fourth entry field, 2, is written as Line and the fifth, 1, as Type, after Ext, Display
    // and SipAddress. The display text is escaped only in the written form.
    ExtListEntryList list = {{"201", "A&B", "sip:201@pbx", 2, 1}};
    method.setParams(11, list);
    std::string out;
    ASSERT_TRUE(method.toXml(out));
    EXPECT_EQ(out, CallHead(MethodIndex::ExtListArrived) +
                       WrittenParams(
                           {S("11"),
                            "<value><array><data>\r\n" +
                                WrittenStruct({WrittenStructMember("Ext", S("201")),
                                               WrittenStructMember("Display", S("A&amp;B")),
                                               WrittenStructMember("SipAddress", S("sip:201@pbx")),
                                               WrittenStructMember("Type", I(1)),
                                               WrittenStructMember("Line", I(2))}) +
                                "\r\n</data></array></value>"}) +
                       kCallTail);
}

// A list of a thousand extensions is half a megabyte: its room is taken in one step, not grown by
// doubling through a dozen copies, each into a larger block of fresh memory.
TEST(SubscriptionMethodsTest, LargeExtensionListTakesItsRoomOnce) {
    ExtListArrivedMethod method;
    ExtListEntryList list;
    for (int i = 0; i < 1000; ++i) {
        const std::string ext = std::to_string(2000 + i);
        list.push_back({ext, "User " + ext + " <Sales & Support>",
                        "sip:" + ext + "@pbx.example.com", i % 4, 1});
    }
    method.setParams(992, list);
    std::string out;
    ASSERT_TRUE(method.toXml(out));
    EXPECT_GT(out.size(), 400000u);
    // A slack of under 1024 bytes on more than 400000 bytes of output leaves room for a small
    // estimate error, but not for the spare room that growing in steps leaves.
    EXPECT_LT(out.capacity() - out.size(), 1024u);
}

TEST(SubscriptionMethodsTest, ReceivedNotifications) {
    namespace M = MethodIndex;
    // dlg1 carries Dir 1 and dlgNoDir omits Dir. The row using both expects the second dialog's
    // Dir back at 2, so dialog values reset to their defaults for each element. MWI and extension
    // entries behave differently: their missing values repeat the previous element's.
    const std::string dlg1 = St({{"CallID", S("55")}, {"Dir", I(1)}, {"CallType", I(2)}});
    // CallType 0 still counts as present. Only a missing or non-int CallType makes the
    // notification deliver nothing, even though the read succeeds.
    const std::string dlgNoDir = St({{"CallID", S("56")}, {"CallType", I(0)}});
    // Member names match in any letter case, but near misses such as Dxr or CallTypo are ignored.
    // Members of the wrong type count as absent, and a party that is not a SIP address leaves an
    // empty party. Array elements that are not structs are skipped and not counted. The read fails
    // on a wrong parameter count, the id before the presence struct, an int in place of the
    // presence bool, or a struct in place of the list array.
    const ReadCase rows[] = {
        {"subscribe with a string third parameter reads, extension empty", M::Subscribe,
         Params({S("1"), I(3), S("201")}), true, "OnSubscribe 1 3 "},
        {"subscribe with a fourth parameter", M::Subscribe,
         Params({S("1"), I(3), St({{"extension", S("201")}}), I(1)}), false, ""},
        {"subscribe with a struct lacking the extension", M::Subscribe,
         Params({S("1"), I(3), St({{"ext", S("201")}})}), true, "OnSubscribe 1 3 "},
        {"subscribe without type", M::Subscribe, Params({S("1")}), false, ""},
        {"unsubscribe with a second param", M::Unsubscribe, Params({S("1"), I(0)}), false, ""},
        {"prsarrived with an int", M::PresenceArrived, Params({S("1"), I(1)}), false, ""},
        {"prslistarrived with the id first", M::PresenceListArrived,
         Params({S("8"), St({{"DND", I(1)}})}), false, ""},
        {"prslistarrived members of other types are not present", M::PresenceListArrived,
         Params({St({{"dnd", I(0)}, {"FWD", S("1")}, {"CW", I(7)}, {"Status", I(3)}}), S("8")}),
         true, "OnPresenceListArrived 8 1 0 0 0 1 7 0 "},
        {"dlgarrived: a second element lacking Dir gets 2 again", M::DialogArrived,
         Params({S("9"), A({dlg1, dlgNoDir})}), true,
         "OnDialogArrived 9 2 {55 1 7 5 0 0 rb=/// l=/// r=///:2 0 }"
         "{56 2 7 5 0 0 rb=/// l=/// r=///:0 0 }"},
        {"dlgarrived with an empty array", M::DialogArrived, Params({S("9"), A({})}), true,
         "OnDialogArrived 9 0 "},
        {"dlgarrived with an element lacking CallType delivers nothing", M::DialogArrived,
         Params({S("9"), A({dlg1, St({{"CallID", S("57")}})})}), true, ""},
        {"dlgarrived with a CallType of another type delivers nothing", M::DialogArrived,
         Params({S("9"), A({St({{"CallType", S("2")}})})}), true, ""},
        {"dlgarrived skips elements that are not structs", M::DialogArrived,
         Params({S("9"), A({S("CallType"), I(4), dlg1})}), true,
         "OnDialogArrived 9 1 {55 1 7 5 0 0 rb=/// l=/// r=///:2 0 }"},
        {"dlgarrived members of other types keep the defaults", M::DialogArrived,
         Params({S("9"), A({St({{"CallType", I(1)},
                                {"Dir", S("1")},
                                {"CallID", I(5)},
                                {"Local", I(1)},
                                {"Dur", I(12)},
                                {"CallGUID", S("g")}})})}),
         true, "OnDialogArrived 9 1 {0 2 7 5 12 0 rb=/// l=/// r=///:1 0 g}"},
        {"dlgarrived member names in any letter case; near misses are other members",
         M::DialogArrived,
         Params({S("9"), A({St({{"calltype", I(1)},
                                {"DIR", I(0)},
                                {"eVeNt", I(3)},
                                {"dlgSTATE", I(4)},
                                {"Dxr", I(7)},
                                {"CallTypo", I(9)},
                                {"callstate", I(6)},
                                {"callguid", S("g")}})})}),
         true, "OnDialogArrived 9 1 {0 0 3 4 0 0 rb=/// l=/// r=///:1 6 g}"},
        {"dlgarrived with a party that is no SIP address", M::DialogArrived,
         Params({S("9"), A({St({{"CallType", I(1)}, {"Local", S("\"unclosed &lt;sip:1@h")}})})}),
         true, "OnDialogArrived 9 1 {0 2 7 5 0 0 rb=/// l=/// r=///:1 0 }"},
        {"dlgarrived without array", M::DialogArrived, Params({S("9")}), false, ""},
        {"mwilistarrived: a second element lacking NewMsg repeats the first one's",
         M::MWIListArrived,
         Params({S("10"), A({St({{"NewMsg", I(3)}, {"OldMsg", I(4)}}),
                             St({{"Type", I(1)}, {"OldMsg", I(0)}})})}),
         true, "OnMWIListArrived 10 2 {5 3 4 -1 -1}{1 3 0 -1 -1}"},
        {"mwilistarrived skips elements that are not structs", M::MWIListArrived,
         Params({S("10"), A({A({I(1)}), St({{"NewUrgentMsg", I(2)}, {"NewMsg", S("9")}})})}), true,
         "OnMWIListArrived 10 1 {5 -1 -1 2 -1}"},
        {"extlistarrived: carried-over values and a type never stated", M::ExtListArrived,
         Params({S("11"), A({St({{"Ext", S("201")}, {"Display", S("Desk")}, {"Line", I(0)}}),
                             S("not an extension"),
                             St({{"Ext", S("202")}, {"Type", I(3)}, {"SipAddress", I(9)}}),
                             St({{"Ext", S("203")}, {"Display", S("Lobby")}})})}),
         true, "OnExtListArrived 11 3 {201|Desk||0|1}{202|Desk||0|3}{203|Lobby||0|3}"},
        {"extlistarrived with a struct in place of the array", M::ExtListArrived,
         Params({S("11"), St({{"Ext", S("201")}})}), false, ""},
    };
    // In the extension list, a missing Type defaults to 1 on the first entry and then carries
    // over, as Display and Line do. A SipAddress of another type reads as empty.
    for (const ReadCase& row : rows) {
        CheckReadCase<RecordCapture>(row);
    }
}

TEST(SubscriptionMethodsTest, SubscribeAnswer) {
    // Every answer parsed below must report this request's subscription id, 100.
    SubscribeMethod request;
    request.SetDialogParams(100, "201");
    auto fresh = request.newResponse(false);
    ASSERT_TRUE(dynamic_cast<SubscribeResponseMethod*>(fresh.get()));
    EXPECT_EQ(fresh->GetMethodIndex(), MethodIndex::Subscribe);
    std::string out;
    EXPECT_FALSE(fresh->toXml(out));  // an answer without its results is never sent

    SubscribeResponseMethod answer;
    // The answer writes the id as a string, then the bool, then the int code.
    answer.SetParams(100, false, 3);
    // out is still empty here because the failed toXml above wrote nothing, so the exact
    // comparison holds.
    ASSERT_TRUE(answer.toXml(out));
    EXPECT_EQ(out, kResponseHead + WrittenParams({S("100"), B(false), I(3)}) + kResponseTail);
    struct Row {
        const char* name;
        std::string document;
        bool fault;
        const char* executed;
    } rows[] = {
        {"written answer", out, false, "OnSubscribeResponse 100 0 3"},
        {"subscribed", ResponseDocument(Params({S("100"), B(true), I(0)})), false,
         "OnSubscribeResponse 100 1 0"},
        {"lacking the code: taken as fault with the id",
         ResponseDocument(Params({S("100"), B(true)})), true, ""},
    };
    // An answer missing its code parses as a fault, yet it keeps the id 100 and executes no slot.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto back = request.ParseResponse(row.document.c_str());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->IsFault(), row.fault);
        EXPECT_EQ(back->GetId(), 100u);
        RecordingCallback callback;
        back->execute(callback);
        EXPECT_EQ(Joined(callback.calls), row.executed);
    }
}

}  // namespace

}  // namespace subscription_methods_test
