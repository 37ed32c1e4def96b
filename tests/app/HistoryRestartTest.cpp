// What the operator's history holds is there again after the console is closed and started anew.
#include <string>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "panes/CHalyxHistory.h"
#include "store/CHistoryManager.h"
#include "store/WinProfile.h"
#include "views/CCallHistoryList.h"

namespace {

using nlohmann::json;

class HistoryRestart : public WholeProgram {
protected:
    const CHistoryManager& Store() const { return *app->GetProfile()->GetHistoryManager(); }

    // The exchange reports a call of the operator's on the call-record subscription.
    void ReportCall(const std::string& party, int number) {
        const std::optional<RecordedDocument> records = WaitSubscription(2);
        ASSERT_TRUE(records.has_value()) << "the call records were never subscribed to";
        const std::string subscription = records->id;
        SendOptions onItsLink;  // not a file transfer's link
        onItsLink.link = records->link;
        ASSERT_TRUE(exchange.Notify("Services.CallProcessingService.cdrarrived",
                                    json::array({subscription,
                                                 number,
                                                 {{"FromType", 0},
                                                  {"From", party},
                                                  {"ToType", 0},
                                                  {"To", "\"Operator\" 200"},
                                                  {"Start Time", "1797186400"},
                                                  {"Duration", 20},
                                                  {"CallGUID", "guid-1"},
                                                  {"Details", ""},
                                                  {"CIRCaller", false}}}),
                                    onItsLink));
    }
};

TEST_F(HistoryRestart, TheOperatorsCallsAreListedAgainAfterARestart) {
    StartExchange();
    StartConsole();
    SignIn();
    ReportCall("\"Jon King\" 210@127.0.0.1", 1);
    ASSERT_TRUE(ProcessUntil([&] { return Store().GetCalls().size() == 1; }));

    ExitConsole();
    RestartConsole();
    // Read from the store at start, and listed by the pane before any sign-in.
    ASSERT_EQ(Store().GetCalls().size(), 1u);
    EXPECT_EQ(Store().GetCalls().front()->record.caller.storedText, "\"Jon King\" 210@127.0.0.1");
    EXPECT_TRUE(ProcessUntil([&] { return History().List()->Rows().size() == 1; }));
}

}  // namespace
