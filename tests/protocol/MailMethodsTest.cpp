/*
 * Tests the mail-arrival and CDR-arrival messages. Each is written from setParams (and
 * setStatistics) through WrittenDoc, and received documents are read back through Receive into a
 * DetailCallback, whose record and stored structs are compared. Table tests build param lists by
 * hand with the MessageDocs helpers (Params, Member, Str, Int, Date, Struct) to show which
 * documents are rejected, which are read but deliver nothing, and which deliver. Member names and
 * their order in written documents are checked by scanning the text with MemberNames.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "MessageDocs.h"
#include "ProtocolTestUtil.h"
#include "messages/files/CDRArrivedMethod.h"
#include "messages/files/MailArrivedMethod.h"

namespace mail_methods_test {

using namespace docs;

namespace {

// Local time is the exchange's convention for "Time"; pin it for the duration of a test.
class UtcZone {
public:
    // Keeps the previous TZ, if any, and sets UTC. tzset makes the C library apply the change
    // before any time is formatted.
    UtcZone() {
        const char* old = std::getenv("TZ");
        if (old != nullptr) {
            old_ = old;
            hadOld_ = true;
        }
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // Restores TZ exactly, including leaving it unset when it was unset before.
    ~UtcZone() {
        if (hadOld_) {
            setenv("TZ", old_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::string old_;
    bool hadOld_ = false;
};

TEST(MailArrivedMethodTest, WritesLocalTimeAndReadsBack) {
    UtcZone utc;
    MailArrivedMethod method;
    PartyInfo sender;
    sender.Parse("\"Front Desk\"<pbx:201>");
    // Under UTC, 1700000000 seconds after the epoch is 2023-11-14 22:13:20, the text expected
    // below.
    ASSERT_TRUE(method.setParams(77, sender, 1700000000, 42, 3));
    std::string doc = WrittenDoc(method);
    EXPECT_NE(doc.find(Lines({"<value><struct>", "<member>", "<name>From</name>",
                              "<value><string>\"Front Desk\"&lt;pbx:201&gt;</string></value>",
                              "</member>", "<member>", "<name>Time</name>",
                              "<value><dateTime.iso8601>2023-11-14 22:13:20</dateTime.iso8601>"
                              "</value>",
                              "</member>", "<member>", "<name>Duration</name>",
                              "<value><int>42</int></value>", "</member>", "<member>",
                              "<name>MailID</name>", "<value><int>3</int></value>", "</member>",
                              "</struct></value>"})),
              std::string::npos)
        << doc;
    DetailCallback callback;
    ASSERT_TRUE(Receive(doc, callback));
    EXPECT_EQ(callback.Last(), "OnMailArrived 77 \"Front Desk\"<pbx:201> 2023-11-14 22:13:20 42 3");

    // A time that has no calendar date is written as an empty text.
    ASSERT_TRUE(method.setParams(77, sender, std::numeric_limits<time_t>::max(), 1, 1));
    EXPECT_NE(WrittenDoc(method).find("<dateTime.iso8601></dateTime.iso8601>"), std::string::npos);

    // A sender that cannot be formatted sets nothing.
    MailArrivedMethod unformattable;
    PartyInfo sip;
    sip.kind = PartyInfo::KindSip;  // no host: cannot be joined
    EXPECT_FALSE(unformattable.setParams(1, sip, 0, 1, 1));
    EXPECT_FALSE(unformattable.HasId());
    // The id stays unset along with the rest, and the document is empty.
    EXPECT_EQ(WrittenDoc(unformattable), "");
}

TEST(MailArrivedMethodTest, DropsIncompleteMail) {
    // Empty arguments leave their member out, so each row can drop one member.
    auto mail = [](std::string from, std::string time, std::string duration, std::string id) {
        std::string members;
        if (!from.empty())
            members += Member("From", from);
        if (!time.empty())
            members += Member("Time", time);
        if (!duration.empty())
            members += Member("Duration", duration);
        if (!id.empty())
            members += Member("MailID", id);
        return "<value><struct>" + members + "</struct></value>";
    };
    // reads says whether Receive accepts the call; executed is the expected last record, where
    // empty means nothing was delivered.
    struct Row {
        const char* name;
        std::string params;
        bool reads;
        const char* executed;
    } rows[] = {
        {"complete", Params({Str("5"), mail(Str("tel:9"), Date("t"), Int(1), Int(2))}), true,
         "OnMailArrived 5 tel:9 t 1 2"},
        {"time as a string", Params({Str("5"), mail(Str("tel:9"), Str("t"), Int(1), Int(2))}), true,
         ""},
        {"no mail id", Params({Str("5"), mail(Str("tel:9"), Date("t"), Int(1), "")}), true, ""},
        {"empty sender", Params({Str("5"), mail(Str(""), Date("t"), Int(1), Int(2))}), true, ""},
        {"duration as a string",
         Params({Str("5"), mail(Str("tel:9"), Date("t"), Str("1"), Int(2))}), true, ""},
        {"no struct", Params({Str("5")}), false, ""},
        {"a third param",
         Params({Str("5"), mail(Str("tel:9"), Date("t"), Int(1), Int(2)), Str("x")}), false, ""},
    };
    // Params go in this order: the id string, then the mail struct. Time must be a dateTime and
    // Duration and MailID ints; a wrong type or an empty sender is read but not delivered.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DetailCallback callback;
        auto calls = Receive(Call(MethodIndex::MailArrived, row.params), callback);
        ASSERT_EQ(calls.has_value(), row.reads);
        if (row.reads) {
            EXPECT_EQ(callback.Last(), row.executed);
        }
    }
}

// Sets every record field, including the optional ones, so that all fifteen member names are
// written.
CdrInfo FullRecord() {
    CdrInfo r;
    r.StartTime = 1700000000123ull;
    r.Duration = 61;
    r.To = "pbx:202";
    r.ToType = 2;
    r.From = "tel:5551234";
    r.FromType = 3;
    r.CallGUID = "guid-1";
    r.Details = "call forwarded";
    r.CloseReason = "bye";
    r.AuthenticatedBy = "201";
    r.AuthType = 4;
    r.Forwarder = "pbx:203";
    r.Transferer = "pbx:204";
    r.RedirectCount = 2;
    r.CIRCaller = true;
    return r;
}

CdrStatistics FullStatistics() {
    CdrStatistics s;
    s.RTP_Tx_Pack = 100;
    s.RTP_Tx_Codec = "PCMU";
    s.RTP_Tx_Pack_sz = 160;
    s.RTP_Rx_Pack = 99;
    s.RTP_Rx_Codec = "PCMA";
    s.RTP_Rx_Pack_sz = 161;
    s.RTP_Rx_Lost = static_cast<uint16_t>(-1);
    s.RTP_Rx_Jitter = -3;
    s.RTP_Rx_max_delay = 40;
    s.RTP_Delay_Inc_Count = 1;
    s.RTP_Delay_Dec_Count = 2;
    s.video = {10, "H264", 11, "VP8", 3};
    s.Fax_Tx_Pack = 5;
    s.Fax_Tx_Duble_Pack = 6;
    s.Fax_Rx_Pack = 7;
    s.Fax_Rx_Lost = 8;
    s.Fax_Rx_Bad = 9;
    s.Fax_Rx_Duble_Pack = 10;
    return s;
}

// The member names of the struct written in a param, in order.
std::vector<std::string> MemberNames(const std::string& doc, size_t from, size_t to) {
    std::vector<std::string> names;
    // Collects every name whose tag starts in [from, to), nested ones included. The 6 skips the
    // length of "<name>".
    for (size_t at = doc.find("<name>", from); at < to; at = doc.find("<name>", at + 1)) {
        size_t end = doc.find("</name>", at);
        names.push_back(doc.substr(at + 6, end - at - 6));
    }
    return names;
}

TEST(CDRArrivedMethodTest, RecordAndStatisticsTravelWhole) {
    CDRArrivedMethod method;
    ASSERT_TRUE(method.setParams(12, 4, FullRecord()));
    ASSERT_TRUE(method.setStatistics(FullStatistics()));
    std::string doc = WrittenDoc(method);
    // The record struct closes first, so the first struct opened after that point is the
    // statistics struct.
    size_t statsAt = doc.find("<value><struct>", doc.find("</struct>"));
    EXPECT_EQ(
        MemberNames(doc, 0, statsAt),
        (std::vector<std::string>{"FromType", "From", "ToType", "To", "Start Time", "Duration",
                                  "CallGUID", "Details", "CIRCaller", "CloseReason", "AuthType",
                                  "AuthenticatedBy", "Forwarder", "Transferer", "RedirectCount"}));
    EXPECT_NE(doc.find("<name>RTP_Rx_Lost</name>\r\n<value><int>65535</int>"), std::string::npos);

    DetailCallback callback;
    ASSERT_TRUE(Receive(doc, callback));
    EXPECT_EQ(callback.Last(), "OnCDRArrived 12 4 stats");
    ASSERT_TRUE(callback.cdr && callback.statistics);
    EXPECT_EQ(*callback.cdr, FullRecord());
    EXPECT_EQ(*callback.statistics, FullStatistics());
}

// The nine members before the optional ones are written even when empty, and the optional record
// members are left out.
TEST(CDRArrivedMethodTest, WritesOptionalMembersAndGroupsOnlyWhenSet) {
    CDRArrivedMethod method;
    CdrInfo bare;
    bare.From = "tel:1";
    bare.To = "tel:2";
    ASSERT_TRUE(method.setParams(1, 0, bare));
    CdrStatistics quiet;
    quiet.RTP_Tx_Codec = "PCMU";  // a codec without traffic is not written
    quiet.Fax_Rx_Pack = 1;
    ASSERT_TRUE(method.setStatistics(quiet));
    std::string doc = WrittenDoc(method);
    size_t statsAt = doc.find("<value><struct>", doc.find("</struct>"));
    EXPECT_EQ(MemberNames(doc, 0, statsAt),
              (std::vector<std::string>{"FromType", "From", "ToType", "To", "Start Time",
                                        "Duration", "CallGUID", "Details", "CIRCaller"}));
    // One nonzero fax count writes all six fax members, while the RTP members stay out because no
    // packets were set.
    EXPECT_EQ(MemberNames(doc, statsAt, doc.size()),
              (std::vector<std::string>{"Fax_Tx_Pack", "Fax_Tx_Duble_Pack", "Fax_Rx_Pack",
                                        "Fax_Rx_Lost", "Fax_Rx_Bad", "Fax_Rx_Duble_Pack"}));
}

// Builds a record with the required members and Start Time as a string. CIRCaller can be dropped,
// and extra members are appended after it.
std::string Record(std::initializer_list<std::string> extra, bool withCirCaller = true) {
    std::string members = Member("From", Str("tel:1")) + Member("To", Str("tel:2")) +
                          Member("Start Time", Str("99")) + Member("Duration", Int(5)) +
                          Member("CallGUID", Str("g")) + Member("Details", Str("d"));
    if (withCirCaller) {
        members += Member("CIRCaller", Bool(true));
    }
    for (const std::string& m : extra) {
        members += m;
    }
    return "<value><struct>" + members + "</struct></value>";
}

// Params go in this order: the id string, an int, the record and an optional statistics struct. A
// missing or non-bool CIRCaller is read but not delivered.
TEST(CDRArrivedMethodTest, ReadsReceivedRecords) {
    struct Row {
        const char* name;
        std::string params;
        bool reads;
        const char* executed;
    } rows[] = {
        {"no statistics", Params({Str("3"), Int(1), Record({})}), true, "OnCDRArrived 3 1 nostats"},
        {"empty statistics", Params({Str("3"), Int(1), Record({}), Struct({})}), true,
         "OnCDRArrived 3 1 stats"},
        {"no CIRCaller", Params({Str("3"), Int(1), Record({}, false)}), true, ""},
        {"CIRCaller as an int",
         Params({Str("3"), Int(1), Record({Member("CIRCaller", Int(1))}, false)}), true, ""},
        {"statistics of another type", Params({Str("3"), Int(1), Record({}), Str("s")}), false, ""},
        {"a fifth param", Params({Str("3"), Int(1), Record({}), Struct({}), Struct({})}), false,
         ""},
        {"no number", Params({Str("3"), Record({})}), false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DetailCallback callback;
        auto calls = Receive(Call(MethodIndex::CDRArrived, row.params), callback);
        ASSERT_EQ(calls.has_value(), row.reads);
        if (row.reads) {
            EXPECT_EQ(callback.Last(), row.executed);
        }
    }

    // Reads one call again to check the field values: the string "99" becomes StartTime 99, and an
    // empty statistics struct gives default statistics.
    DetailCallback callback;
    ASSERT_TRUE(
        Receive(Call(MethodIndex::CDRArrived, Params({Str("3"), Int(1), Record({}), Struct({})})),
                callback));
    EXPECT_EQ(*callback.cdr, ([] {
        CdrInfo r;
        r.From = "tel:1";
        r.To = "tel:2";
        r.StartTime = 99;
        r.Duration = 5;
        r.CallGUID = "g";
        r.Details = "d";
        r.CIRCaller = true;
        return r;
    }()));
    EXPECT_EQ(*callback.statistics, CdrStatistics());
}

// XML-RPC writers that quote with entities: the parties read as the texts the writer meant, the
// exchange's own way of writing them reads as ever.
TEST(CDRArrivedMethodTest, PartiesWrittenWithEntitiesReadAsTheirTexts) {
    struct Row {
        const char* written;
        const char* read;
    } rows[] = {
        {"&quot;Operator&quot; 200", "\"Operator\" 200"},
        {"&#34;Operator&#34; 200", "\"Operator\" 200"},
        {"&#x22;O&apos;Brien&#x22; 201", "\"O'Brien\" 201"},
        {"\"Ann &amp; Bob\" 202", "\"Ann & Bob\" 202"},
        {"\"Ren&#233;e\" &lt;sip:203@pbx&gt;",
         "\"Ren\xC3\xA9"
         "e\" <sip:203@pbx>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.written);
        // The party text goes into both From and To, so both must decode the same way.
        const std::string record = "<value><struct>" + Member("From", Str(row.written)) +
                                   Member("To", Str(row.written)) +
                                   Member("Start Time", Str("99")) + Member("Duration", Int(5)) +
                                   Member("CallGUID", Str("g")) + Member("Details", Str("d")) +
                                   Member("CIRCaller", Bool(false)) + "</struct></value>";
        DetailCallback callback;
        ASSERT_TRUE(
            Receive(Call(MethodIndex::CDRArrived, Params({Str("3"), Int(1), record})), callback));
        ASSERT_TRUE(callback.cdr);
        EXPECT_EQ(callback.cdr->From, row.read);
        EXPECT_EQ(callback.cdr->To, row.read);
    }
}

TEST(CDRArrivedMethodTest, OddOptionalValuesAreIgnored) {
    DetailCallback callback;
    ASSERT_TRUE(Receive(
        Call(MethodIndex::CDRArrived,
             Params({Str("3"), Int(1),
                     Record({Member("Forwarder", Int(5)), Member("ToType", Str("2")),
                             Member("RedirectCount", Int(-4))}),
                     Struct({Member("RTP_Tx_Pack", Int(-1)), Member("RTP_Rx_Pack", Int(12)),
                             Member("RTP_Rx_Lost", Int(65537)), Member("RTP_Tx_Codec", Int(1)),
                             Member("Fax_Rx_Duble_Pack", Int(-9))})})),
        callback));
    ASSERT_TRUE(callback.cdr && callback.statistics);
    // An int Forwarder and a string ToType are ignored, and an absent FromType stays 0.
    EXPECT_EQ(callback.cdr->Forwarder, "");
    EXPECT_EQ(callback.cdr->ToType, 0);
    EXPECT_EQ(callback.cdr->FromType, 0);
    EXPECT_EQ(callback.cdr->RedirectCount, 0);  // a negative count is no count
    EXPECT_EQ(callback.statistics->RTP_Tx_Pack, 0);
    EXPECT_EQ(callback.statistics->RTP_Rx_Pack, 12);
    // 65537 does not fit the 16-bit field and arrives as 1, while the negative counts above and
    // below become 0.
    EXPECT_EQ(callback.statistics->RTP_Rx_Lost, 1);
    EXPECT_EQ(callback.statistics->RTP_Tx_Codec, "");
    EXPECT_EQ(callback.statistics->Fax_Rx_Duble_Pack, 0);
}

}  // namespace

}  // namespace mail_methods_test
