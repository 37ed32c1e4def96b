// The notice of a history that cannot be saved says what happened to history.db, where, and what
// the operator can do, in place of SQLite's words for it: a file that could not be opened at
// start-up is "not open", and one whose folder went is "a readonly database" to SQLite.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../store/ProfileFixture.h"
#include "start/HistoryNotices.h"
#include "store/CHistoryManager.h"
#include "store/SQLiteDatabase.h"
#include "support/ProfileDamage.h"
#include "support/TestDisk.h"

namespace fs = std::filesystem;

namespace {

TEST(HistoryNoticeWords, SayWhatHappenedToTheFileWhereAndWhatToDo) {
    struct Row {
        const char* what;
        bool fullDisk;  // else the profile folder goes while the console runs
        std::vector<std::string> says;
        std::vector<std::string> never;
    };
    const Row rows[] = {
        {"an unreadable history that no new one could replace on a full disk",
         true,
         {"could not be opened when the console started", "database or disk is full",
          "only until the console closes", "free space in "},
         {"not open", "as soon as it can"}},
        {"the profile folder removed while the console runs",
         false,
         {"was removed or moved while the console was running", "only until the console closes",
          "Put the folder back"},
         {"readonly", "as soon as it can"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir outer;
        const std::string data = outer.path + "/data";
        ASSERT_TRUE(fs::create_directory(data));
        std::unique_ptr<TestDisk> disk;
        if (row.fullDisk) {
            disk = std::make_unique<TestDisk>(data);
            ASSERT_TRUE(disk->Ready()) << disk->Error();
        }
        LoadedProfile profile(data + "/");
        ASSERT_TRUE(profile.loaded);
        const std::string folder = profile->GetProfileFolder();
        if (row.fullDisk) {
            const std::string file = folder + "/history.db";
            profile.profile.reset();
            FillWithRandomBytes(file, 8192, 7);
            ASSERT_TRUE(disk->Fill()) << disk->Error();
            profile.Reopen();
            ASSERT_EQ(profile->GetHistoryDb(), nullptr) << profile.log.Text();
        } else {
            fs::remove_all(folder);
        }
        const std::string text = HistorySaveFailureText(*profile->GetHistoryManager(),
                                                        "attempt to write a readonly database")
                                     .toStdString();
        EXPECT_NE(text.find(folder), std::string::npos) << text;
        for (const std::string& words : row.says) {
            EXPECT_NE(text.find(words), std::string::npos) << words << " in: " << text;
        }
        for (const std::string& words : row.never) {
            EXPECT_EQ(text.find(words), std::string::npos) << words << " in: " << text;
        }
        profile.profile.reset();
        if (disk) {
            disk->Free();
        }
    }
}

// A history.db that another process (the sqlite3 tool, a backup) holds when the console starts is
// opened by the retries once it is free, and what came meanwhile is saved then: the notice names
// the lock and the file, and never sends the operator to start the console again.
TEST(HistoryNoticeWords, ALockAtStartUpIsWaitedOutNotAFileThatCouldNotBeOpened) {
    LoadedProfile profile;
    ASSERT_TRUE(profile.loaded);
    const std::string file = profile->GetProfileFolder() + "/history.db";
    SQLiteDatabase holder(file);
    holder.Execute("BEGIN EXCLUSIVE;");
    profile.Reopen();
    ASSERT_EQ(profile->GetHistoryDb(), nullptr) << profile.log.Text();
    CHistoryManager& history = *profile->GetHistoryManager();
    std::string reason;
    history.SetSaveFailureSink([&reason](const std::string& told) { reason = told; });
    CallHistoryRecord call;
    call.callType = 4;
    call.startTime = 1700000000;
    history.AddCall(call);
    ASSERT_EQ(history.UnsavedCalls(), 1u);

    const std::string text = HistorySaveFailureText(history, reason).toStdString();
    for (const std::string& words :
         {std::string("database is locked"), std::string("saves it as soon as it can"), file}) {
        EXPECT_NE(text.find(words), std::string::npos) << words << " in: " << text;
    }
    for (const char* words : {"could not be opened", "no profile is open", "not open",
                              "only until the console closes", "start the console again"}) {
        EXPECT_EQ(text.find(words), std::string::npos) << words << " in: " << text;
    }
    EXPECT_NE(profile.log.Text().find("could not be saved to " + file + ": database is locked"),
              std::string::npos)
        << profile.log.Text();
    holder.Execute("ROLLBACK;");
}

}  // namespace
