// The notifications that carry a party of a call or message: a display name the exchange wrote
// with quotes inside it reaches the console with the name as it was sent, and a party that is no
// address at all drops the notification with a log line that names it, never without a word.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MessageCaseUtil.h"
#include "MessageDocs.h"
#include "protocol/MethodTable.h"
#include "support/CapturedLog.h"

namespace arrived_party_test {

using namespace docs;

namespace {

struct Arrival {
    const char* name;
    int index;
    const char* wireName;
    const char* member;
    // The notification's parameters with the party text given, as XML text.
    std::function<std::string(const std::string&)> params;
    // What the console is handed, with the party as the callback formats it.
    std::function<std::string(const std::string&)> executed;
    // The console writes it too (the read one is written again and read back).
    bool written = true;
};

const Arrival kArrivals[] = {
    {"callarrived", MethodIndex::CallArrived, "Services.CallProcessingService.process", "From",
     [](const std::string& party) {
         return Params({msg::St({{"From", Str(party)}, {"To", Str("pbx:200")}}), Str("5")});
     },
     [](const std::string& party) { return "OnCallArrived 5 " + party + " pbx:200 0 noext "; }},
    {"calloriginated", MethodIndex::CallOriginated, "Services.CallProcessingService.calloriginated",
     "From",
     [](const std::string& party) {
         return Params({msg::St({{"Ext", Str("201")},
                                 {"From", Str(party)},
                                 {"To", Str("pbx:300")},
                                 {"Pattern", Str("p")}}),
                        Str("5")});
     },
     [](const std::string& party) { return "OnCallOriginated 5 201 " + party + " pbx:300 p"; }},
    {"callestablished", MethodIndex::CallEstablished,
     "Services.CallProcessingService.callestablished", "address",
     [](const std::string& party) {
         return Params({Str("5"), Int(3), Str(party)});
     },
     [](const std::string& party) { return "OnCallEstablished 5 3 " + party + " 0 "; }, false},
    {"mailarrived", MethodIndex::MailArrived, "Services.CallProcessingService.mailarrived", "From",
     [](const std::string& party) {
         return Params({Str("5"), Struct({Member("From", Str(party)), Member("Time", Date("t")),
                                          Member("Duration", Int(1)), Member("MailID", Int(2))})});
     },
     [](const std::string& party) { return "OnMailArrived 5 " + party + " t 1 2"; }},
    {"recordingcallstarted", MethodIndex::RecordingCallStarted,
     "Services.CallProcessingService.recordingcallstarted", "first party",
     [](const std::string& party) {
         return Params({Str("5"), Str(party), Str("pbx:200")});
     },
     [](const std::string& party) { return "OnRecordingCallStarted 5 " + party + " 1 pbx:200 0"; }},
};

}  // namespace

TEST(ArrivedPartyTest, ANameWithQuotesIsReadAsSentAndNoAddressIsLogged) {
    for (const Arrival& arrival : kArrivals) {
        SCOPED_TRACE(arrival.name);
        CapturedLog log;
        msg::CheckReadCase({"the name holds quotes", arrival.index,
                            arrival.params(R"("Ann "Baker""&lt;sip:6669999@10.0.0.9&gt;)"), true,
                            arrival.executed(R"("Ann \"Baker\"" <sip:6669999@10.0.0.9>)"),
                            arrival.written});
        EXPECT_EQ(log.Text(), "");

        msg::CheckReadCase({"no address", arrival.index,
                            arrival.params(R"("Ann "Baker"" &lt;sip:@&gt;)"), true, "",
                            arrival.written});
        const std::string told = log.Text();
        EXPECT_NE(told.find(std::string(arrival.wireName) + " 5 dropped: its " + arrival.member +
                            " (21 bytes) is no address"),
                  std::string::npos)
            << told;
        EXPECT_EQ(told.find("Baker"), std::string::npos) << "the party's text reached the log";
    }
}

}  // namespace arrived_party_test
