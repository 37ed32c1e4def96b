// What the operator's history holds is there again after the console is closed and started anew.
#include <string>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "lists/CCallHistoryList.h"
#include "panes/CHalyxHistory.h"
#include "store/CHistoryManager.h"
#include "store/WinProfile.h"

namespace {

class HistoryRestart : public WholeProgram {
protected:
    const CHistoryManager& Store() const { return *app->GetProfile()->GetHistoryManager(); }
};

TEST_F(HistoryRestart, TheOperatorsCallsAreListedAgainAfterARestart) {
    StartExchange();
    StartConsole();
    SignIn();
    ReportCallRecord("\"Jon King\" 210@127.0.0.1", 1);
    ASSERT_TRUE(ProcessUntil([&] { return Store().GetCalls().size() == 1; }));

    ExitConsole();
    RestartConsole();
    // Read from the store at start, and listed by the pane before any sign-in.
    ASSERT_EQ(Store().GetCalls().size(), 1u);
    EXPECT_EQ(Store().GetCalls().front()->record.caller.storedText, "\"Jon King\" 210@127.0.0.1");
    EXPECT_TRUE(ProcessUntil([&] { return History().List()->Rows().size() == 1; }));
}

}  // namespace
