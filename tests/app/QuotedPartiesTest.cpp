// Call records whose parties an XML-RPC writer quoted with entities ("&quot;Operator&quot; 200"),
// as many writers do: the console reads them as XML means them and keeps them in its history.
#include <string>

#include "ProgramFixture.h"
#include "history/CHistoryManager.h"
#include "profile/WinProfile.h"

namespace {

// A "cdrarrived" written by hand, its texts exactly as given (already escaped).
std::string QuotedCdrDocument(const std::string& subscription, const std::string& from,
                              const std::string& to) {
    // Builds one XML-RPC struct member with its value inserted exactly as given, so a caller
    // passes typed values such as "<int>0</int>" and text that is already escaped.
    const auto member = [](const std::string& name, const std::string& value) {
        return "<member><name>" + name + "</name><value>" + value + "</value></member>\r\n";
    };
    // Wraps the value in a string tag without escaping it, so entities such as &quot; reach the
    // console exactly as written.
    const auto text = [](const std::string& value) { return "<string>" + value + "</string>"; };
    return "<?xml version=\"1.0\"?>\r\n<methodCall>\r\n<methodName>"
           "Services.CallProcessingService.cdrarrived</methodName>\r\n<params>\r\n"
           "<param><value><string>" +
           subscription +
           "</string></value></param>\r\n"
           "<param><value><int>1</int></value></param>\r\n"
           "<param><value><struct>\r\n" +
           member("FromType", "<int>0</int>") + member("From", text(from)) +
           member("ToType", "<int>0</int>") + member("To", text(to)) +
           member("Start Time", text("1797186400")) + member("Duration", "<int>20</int>") +
           member("CallGUID", text("guid-quoted")) + member("Details", text("")) +
           member("CIRCaller", "<boolean>0</boolean>") +
           "</struct></value></param>\r\n</params>\r\n</methodCall>\r\n\r\n";
}

class QuotedParties : public WholeProgram {
protected:
    const CHistoryManager& Store() const { return *app->GetProfile()->GetHistoryManager(); }
};

TEST_F(QuotedParties, ACallRecordWithEntityQuotedPartiesIsKept) {
    StartExchange();
    StartConsole();
    SignIn();
    // Type 2 is the call-record subscription; its id becomes the document's first parameter, and
    // the record must go on its link.
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value()) << "the call records were never subscribed to";
    SendOptions onItsLink;
    onItsLink.link = records->link;
    // Each party mixes three spellings of a double quote: &quot;, the decimal &#34; and the hex
    // &#x22;.
    ASSERT_TRUE(exchange.SendRaw(QuotedCdrDocument(records->id, "&quot;Jon King&#34; 210@127.0.0.1",
                                                   "&#x22;Operator&quot; 200"),
                                 onItsLink));
    // A record dropped while it is read leaves the history empty, so ProcessUntil returns false.
    ASSERT_TRUE(ProcessUntil([&] { return Store().GetCalls().size() == 1; }))
        << "the call record was dropped";
    // Every entity is read as a plain quote: &quot;Jon King&#34; is stored as "Jon King".
    EXPECT_EQ(Store().GetCalls().front()->record.caller.storedText, "\"Jon King\" 210@127.0.0.1");
}

}  // namespace
