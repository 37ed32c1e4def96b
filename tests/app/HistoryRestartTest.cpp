// What the operator's history holds is there again after the console is closed and started anew,
// also when another program held history.db as it started.
#include <sqlite3.h>

#include <QMessageBox>
#include <string>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "frame/CMainFrame.h"
#include "history/CHistoryManager.h"
#include "lists/CCallHistoryList.h"
#include "panes/CHalyxHistory.h"
#include "profile/WinProfile.h"
#include "start/HistoryNotices.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"

namespace {

class HistoryRestart : public WholeProgram {
protected:
    CHistoryManager& Store() const { return *app->GetProfile()->GetHistoryManager(); }
    int64_t StoredCalls(const std::string& file) {
        SQLiteDatabase reader(file, SQLITE_OPEN_READONLY);
        SQLiteStatement count(reader);
        count.Sql("SELECT COUNT(*) FROM calls;");
        return count.FetchRow() ? count.GetColumnInt64(0) : -1;
    }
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

// Another program (the sqlite3 tool, a backup) holds history.db as the console starts: the operator
// is told that it is locked and that what arrives is saved as soon as it can, never sent to start
// the console again, and once the file is free the call that came meanwhile is stored beside the
// history of the last run.
TEST_F(HistoryRestart, AHistoryHeldAtStartUpIsToldAsLockedAndSavedOnceFree) {
    StartExchange();
    StartConsole();
    SignIn();
    ReportCallRecord("\"Jon King\" 210@127.0.0.1", 1);
    const std::string file = app->GetProfile()->GetProfileFolder() + "/history.db";
    ASSERT_TRUE(ProcessUntil([&] { return StoredCalls(file) == 1; }));
    ExitConsole();

    SQLiteDatabase holder(file);
    holder.Execute("BEGIN EXCLUSIVE;");
    RestartConsole();
    SignIn();
    // This run's own subscription to the call records, which the record goes on.
    ASSERT_TRUE(ProcessUntil([&] {
        int records = 0;
        for (const RecordedDocument& doc : exchange.Documents({{"method", "subscribe"}})) {
            records += doc.params.size() > 1 && doc.params[1] == 2 ? 1 : 0;
        }
        return records == 2;
    }));
    ReportCallRecord("\"Ann Baker\" 201@127.0.0.1", 2);
    ASSERT_TRUE(ProcessUntil(
        [&] { return !Frame().findChildren<QMessageBox*>(kHistorySaveFailureNotice).empty(); }));
    const std::string told =
        Frame().findChildren<QMessageBox*>(kHistorySaveFailureNotice).front()->text().toStdString();
    for (const std::string& words :
         {std::string("database is locked"), std::string("saves them as soon as it can"), file}) {
        EXPECT_NE(told.find(words), std::string::npos) << words << " in: " << told;
    }
    for (const char* words : {"could not be opened", "not open", "start the console again"}) {
        EXPECT_EQ(told.find(words), std::string::npos) << words << " in: " << told;
    }

    holder.Execute("COMMIT;");
    Store().Retry();
    EXPECT_TRUE(
        ProcessUntil([&] { return StoredCalls(file) == 2 && Store().UnsavedCount() == 0; }));
    EXPECT_EQ(Store().GetCalls().size(), 2u) << "the last run's call is listed beside the new one";
}

}  // namespace
