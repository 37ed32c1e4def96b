// The notice of a history that cannot be saved says what happened to history.db, where, and what
// the operator can do, in place of SQLite's words for it: a file that could not be opened at
// start-up is "not open", and one whose folder went is "a readonly database" to SQLite.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QWidget>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "../store/ProfileFixture.h"
#include "history/CHistoryManager.h"
#include "start/ExitLosses.h"
#include "start/HistoryNotices.h"
#include "store/SQLiteDatabase.h"
#include "support/DiskFaults.h"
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
         {"could not be opened when the console started", "the disk is full",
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
         {std::string("database is locked"), std::string("saves them as soon as it can"), file}) {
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

// history.db on a disk whose writes fail as a full disk, a used-up quota, a read-only file system
// and a network mount gone stale fail them, one that fails its reads too, a file system without
// locks and one without file entries left: the notice names that cause in the operator's words
// and the file, never SQLite's "disk I/O error" or "database is locked"; once all is saved again
// it says so.
TEST(HistoryNoticeWords, AFailingDiskIsToldByItsCauseAndTheFile) {
    if (!DiskFaults::InChild()) {
        DiskFaults::RunThisTestInChild();
        return;
    }
    struct Row {
        int error;
        const char* says;
        const char* calls = "writes";
    };
    const Row rows[] = {
        {ENOSPC, "the disk is full (no space left on the device)"},
        {EDQUOT, "the disk quota of your account is used up"},
        {EROFS, "the disk is read-only"},
        {ESTALE, "the network folder is no longer reachable"},
        {EIO, "the disk reported a read or write error"},
        {EIO, "the disk reported a read or write error", "all"},
        {ENOLCK, "the file system does not support file locks", "locks"},
        {ENOSPC, "its file entries (inodes) are used up, though space is left", "creates"},
    };
    LoadedProfile profile(DiskFaults::Folder() + "/");
    ASSERT_TRUE(profile.loaded) << profile.log.Text();
    CHistoryManager& history = *profile->GetHistoryManager();
    const std::string file = profile->GetProfileFolder() + "/history.db";
    QWidget window;
    history.SetSaveFailureSink([&](const std::string& reason) {
        ShowHistorySaveFailure(&window, HistorySaveFailureText(history, reason));
    });
    history.SetSavedAgainSink([&] { TellHistorySavedAgain(&window, history); });
    const auto notice = [&window]() -> std::string {
        auto* box = window.findChild<QMessageBox*>(kHistorySaveFailureNotice);
        return box != nullptr ? box->text().toStdString() : std::string();
    };
    const auto warns = [&window] {
        auto* box = window.findChild<QMessageBox*>(kHistorySaveFailureNotice);
        return box != nullptr && box->icon() == QMessageBox::Warning;
    };
    int64_t start = 1700000000;
    const auto addCall = [&history, &start] {
        CallHistoryRecord call;
        call.callType = 4;
        call.startTime = ++start;
        history.AddCall(call);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.says);
        DiskFaults::Fail(row.error, row.calls);
        addCall();
        ASSERT_GT(history.UnsavedCalls(), 0u);
        const std::string told = notice();
        for (const std::string& words : {std::string(row.says), file}) {
            EXPECT_NE(told.find(words), std::string::npos) << words << " in: " << told;
        }
        // The box that said the history was saved again warns again.
        EXPECT_TRUE(warns());
        for (const char* words : {"disk I/O error", "unable to open", "SQLite", "locked",
                                  "malformed", "no longer exists"}) {
            EXPECT_EQ(told.find(words), std::string::npos) << words << " in: " << told;
        }

        DiskFaults::Heal();
        addCall();
        EXPECT_EQ(history.UnsavedCalls(), 0u);
        const std::string again = notice();
        EXPECT_NE(again.find("saved again"), std::string::npos) << again;
        EXPECT_NE(again.find(file), std::string::npos) << again;
        EXPECT_EQ(again.find("cannot be saved"), std::string::npos) << again;
    }
}

}  // namespace

namespace {

// What the exit's bound tells of a store kept in memory, with that many calls unsaved.
struct BoundCase {
    const char* name;
    int calls;
    bool layoutSaved;
    bool settingsSaved;
    std::vector<std::string> says;
    std::vector<std::string> never;
    int code;
};

}  // namespace

// An exit cut short at its bound names only what it drops: a part whose save ended well before the
// bound is never told as lost, and an exit that lost nothing says so and ends with success.
TEST(HistoryNoticeWords, TheExitsBoundNamesOnlyWhatItDrops) {
    const std::string history = "is lost now that the console closes (calls: 2, messages: 0)";
    const std::string both = "the settings and the layout of this run";
    const std::string layout = "did not take the layout of this run";
    const std::string settings = "did not take the settings of this run";
    const std::string nothing = "no history, settings or layout of this run is lost";
    const BoundCase cases[] = {
        {"nothing saved", 2, false, false, {history, both}, {layout, settings, nothing}, 7},
        {"the layout saved", 0, true, false, {settings}, {history, both, layout, nothing}, 7},
        {"the settings saved", 0, false, true, {layout}, {history, both, settings, nothing}, 7},
        {"all but the history", 2, true, true, {history}, {both, layout, settings, nothing}, 7},
        {"everything saved", 0, true, true, {nothing}, {history, both, layout, settings}, 0},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        CHistoryManager store(nullptr);
        for (int n = 0; n < c.calls; ++n) {
            CallHistoryRecord record;
            record.callType = 1;
            store.AddCall(record);
        }
        ExitLosses losses(&store);
        losses.LayoutSaved(c.layoutSaved);
        losses.SettingsSaved(c.settingsSaved);
        const auto [told, code] = losses.Count();
        for (const std::string& words : c.says) {
            EXPECT_NE(told.find(words), std::string::npos) << told;
        }
        for (const std::string& words : c.never) {
            EXPECT_EQ(told.find(words), std::string::npos) << told;
        }
        EXPECT_EQ(code, c.code);
    }
}
