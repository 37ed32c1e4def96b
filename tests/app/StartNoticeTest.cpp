// A file the start sets aside is told in a box the start waits on: that wait is the operator's,
// not the disk's. The start's own window, which says the profile's disk is slow to answer, does
// not count the box's time, and the console goes on to sign in once the box is closed.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "start/CHalyxApp.h"

namespace {

namespace fs = std::filesystem;

// Another program's write-ahead log, as a copy tool or an editor leaves one beside a file.
void PlantForeignLog(const fs::path& beside) {
    const fs::path other = beside.parent_path() / "other-program.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "CREATE TABLE t(x); INSERT INTO t VALUES(1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    fs::copy_file(other.string() + "-wal", beside.string() + "-wal");
    sqlite3_close(db);
    fs::remove(other);
    fs::remove(other.string() + "-wal");
    fs::remove(other.string() + "-shm");
}

class StartNotice : public WholeProgram {};

TEST_F(StartNotice, TheStartWaitingForHerOkIsNotCountedAsASlowDisk) {
    StartExchange();
    CHalyxApp::Setup setup = ConsoleSetup();
    std::vector<std::string> told;
    std::vector<bool> slowWindowPending;
    setup.messageBox = [&](const std::string& text) {
        told.push_back(text);
        slowWindowPending.push_back(app->StartUpWindowPending());
    };
    WriteConsoleProfile(setup);
    const fs::path history =
        fs::path(setup.appDataFolder) / std::to_string(kOperator) / "history.db";
    ASSERT_TRUE(fs::exists(history)) << history;
    ASSERT_NO_FATAL_FAILURE(PlantForeignLog(history));

    LaunchConsole(std::move(setup));
    ASSERT_FALSE(told.empty()) << "the log set aside was not told";
    EXPECT_NE(told.front().find("history.db-wal"), std::string::npos) << told.front();
    EXPECT_EQ(slowWindowPending, std::vector<bool>(told.size(), false))
        << "the start's window for a slow disk counted the time a box waited for the operator";
    EXPECT_FALSE(fs::exists(history.string() + "-wal"));
    SignIn();
}

}  // namespace
