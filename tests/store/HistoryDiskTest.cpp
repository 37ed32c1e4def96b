// History on a disk that fills up or cannot be written: nothing is dropped without a word. A save
// that fails is logged and told once, what waits is written in the order it came once there is
// room again, and what is still unsaved when the lists are emptied at exit is counted as dropped.
// Both kinds of test disk run: a real small file system where the test may mount one, and the
// SQLite stand-in everywhere.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HistoryRecords.h"
#include "ProfileFixture.h"
#include "history/CHistoryManager.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/DiskFaults.h"
#include "support/TempDir.h"
#include "support/TestDisk.h"

namespace {

// Which test disk a run uses: a real file system where one can be mounted, or the stand-in.
struct DiskKind {
    const char* name;
    bool standIn;
};

class HistoryOnAFailingDisk : public ::testing::TestWithParam<DiskKind> {
protected:
    void SetUp() override {
        TestDisk::PreferStandIn(GetParam().standIn);
        ASSERT_EQ(::mkdir(Folder().c_str(), 0700), 0);
        disk = std::make_unique<TestDisk>(Folder());
        ASSERT_TRUE(disk->Ready()) << disk->Error();
        RecordProperty("disk", disk->IsReal() ? "own file system" : "stand-in");
        profile = std::make_unique<LoadedProfile>(Folder() + "/");
        ASSERT_TRUE(Opened());
    }
    void TearDown() override {
        profile.reset();
        disk.reset();
        TestDisk::PreferStandIn(false);
    }

    std::string Folder() const { return dir.path + "/disk"; }
    // What a read-only profile is told: the file system's cause where it is one, SQLite's words
    // where only its files are opened read-only.
    std::string ReadOnlyWords() const {
        return disk->IsReal() ? "the disk is read-only" : "readonly database";
    }
    // The profile as the program has it after it opened: the own phone set, save failures heard.
    bool Opened() {
        if (!profile->loaded) {
            return false;
        }
        (*profile)->GetConfig()->GetHudConfig().queueSipPhone = "101@pbx";
        Store().SetSaveFailureSink([this](const std::string& reason) { told.push_back(reason); });
        return true;
    }
    CHistoryManager& Store() { return *(*profile)->GetHistoryManager(); }

    // The callers of the stored calls, or the bodies of the stored messages, in row order.
    std::vector<std::string> Rows(const std::string& sql) {
        SQLiteDatabase reader(Store().HistoryFile(), SQLITE_OPEN_READONLY);
        SQLiteStatement query(reader);
        query.Sql(sql);
        std::vector<std::string> rows;
        while (query.FetchRow()) {
            rows.push_back(query.GetColumnString(0));
        }
        return rows;
    }
    std::vector<std::string> StoredCallers() {
        return Rows("SELECT caller FROM calls ORDER BY id;");
    }
    std::vector<std::string> StoredBodies() {
        return Rows("SELECT msg_body FROM messages ORDER BY id;");
    }
    size_t LinesWith(const std::string& text) {
        const std::string all = profile->log.Text();
        size_t count = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
            ++count;
        }
        return count;
    }

    TempDir dir;
    std::unique_ptr<TestDisk> disk;
    std::unique_ptr<LoadedProfile> profile;
    std::vector<std::string> told;
};

// The disk fills during calls: the operator is told once, not per row; the calls and the sent
// messages stay listed; once there is room they are written in the order they came; a second
// outage is told again; what is unsaved when the lists are emptied is counted as dropped. A
// received message that could not be committed is refused, so it is neither kept nor stored
// later: the exchange sends it again.
TEST_P(HistoryOnAFailingDisk, AFullDiskIsToldOnceAndWhatWaitsIsWrittenInOrderOnceThereIsRoom) {
    Store().AddCall(CallFrom("201@pbx", 100));
    ASSERT_TRUE(disk->Fill()) << disk->Error();
    Store().AddCall(CallFrom("202@pbx", 101));
    Store().AddCalls({CallFrom("203@pbx", 102), CallFrom("204@pbx", 103)});
    Store().AddMessages({TextMessage("m1", 104), TextMessage("m2", 104)});
    std::vector<uint64_t> refusedIds;
    Store().AddArrivedMessages(
        {TextMessage("refused", 104)},
        [&refusedIds](const std::vector<uint64_t>& ids) { refusedIds = ids; });
    EXPECT_EQ(refusedIds, std::vector<uint64_t>{0});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("full"), std::string::npos) << told[0];
    EXPECT_EQ(LinesWith("could not be saved"), 1u);
    EXPECT_EQ(Store().GetCalls().size(), 4u);
    EXPECT_EQ(Store().UnsavedCalls(), 3u);
    EXPECT_EQ(Store().UnsavedMessages(), 2u);

    ASSERT_TRUE(disk->Free()) << disk->Error();
    Store().AddCall(CallFrom("205@pbx", 105));
    EXPECT_EQ(StoredCallers(),
              (std::vector<std::string>{"201@pbx", "202@pbx", "203@pbx", "204@pbx", "205@pbx"}));
    // The messages wait for the next save of messages; the outage is not over before.
    EXPECT_EQ(LinesWith("saved again"), 0u);
    EXPECT_TRUE(Store().SaveMessages(0));
    EXPECT_EQ(StoredBodies(), (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(LinesWith("saved again"), 1u);
    EXPECT_EQ(Store().UnsavedCount(), 0u);
    // Each listed entry has the id of its row.
    for (const auto& entry : Store().GetCalls()) {
        EXPECT_EQ(entry->record.unsaved, 0);
    }

    ASSERT_TRUE(disk->Fill()) << disk->Error();
    Store().AddCall(CallFrom("206@pbx", 106));
    EXPECT_EQ(told.size(), 2u);
    Store().ClearAll();
    EXPECT_EQ(Store().DroppedUnsaved(), 1u);
    EXPECT_EQ(LinesWith("never saved and are dropped"), 1u);
}

// A profile that cannot be written from the start: the first save is told, and nothing added
// counts as stored.
TEST_P(HistoryOnAFailingDisk, AReadOnlyProfileIsToldAtTheFirstSave) {
    Store().AddMessage(TextMessage("before", 1));
    ASSERT_EQ(StoredBodies().size(), 1u);
    profile->profile.reset();
    ASSERT_TRUE(disk->MakeReadOnly()) << disk->Error();
    profile->Reopen();
    ASSERT_TRUE(Opened());
    ASSERT_EQ(Store().GetMessages().size(), 1u);
    EXPECT_TRUE(told.empty());

    std::vector<uint64_t> afterIds;
    Store().AddArrivedMessages({TextMessage("after", 2)},
                               [&afterIds](const std::vector<uint64_t>& ids) { afterIds = ids; });
    EXPECT_EQ(afterIds, std::vector<uint64_t>{0});
    Store().AddCall(CallFrom("201@pbx", 3));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(ReadOnlyWords()), std::string::npos) << told[0];
    // The refused message is not kept; the call waits.
    EXPECT_EQ(Store().GetMessages().size(), 1u);
    EXPECT_EQ(Store().UnsavedCount(), 1u);
    EXPECT_EQ(StoredBodies(), std::vector<std::string>{"before"});
}

// The same profile with the calls written by the history writer, as the program writes them:
// the reason the rows were refused is told, though the writer's transaction itself went through.
TEST_P(HistoryOnAFailingDisk, TheWriterTellsWhyItsCallsCouldNotBeSaved) {
    profile->profile.reset();
    ASSERT_TRUE(disk->MakeReadOnly()) << disk->Error();
    profile->Reopen();
    ASSERT_TRUE(Opened());
    ManualClock clock;
    HeadlessLoop loop(clock);
    Store().StartRetries(loop);
    Store().AddCalls({CallFrom("201@pbx", 1), CallFrom("202@pbx", 2)});
    Store().FinishWrites();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(ReadOnlyWords()), std::string::npos) << told[0];
    EXPECT_EQ(Store().UnsavedCalls(), 2u);
}

// A clear, a deletion and a delivery report that the disk refuses (the writer cannot open the
// file, or its writes fail) are told with the disk's cause, once, and end: the rows stay as they
// are, and the retries do not try them again for ever without a word.
TEST(HistoryEditsOnAFailingDisk, AnEditTheDiskRefusesIsToldAndEnds) {
    if (!DiskFaults::InChild()) {
        DiskFaults::RunThisTestInChild();
        return;
    }
    struct Refusal {
        DiskFaults::Fault fault;
        const char* says;
    };
    // A history.db another user took over while the console ran (it keeps its own connection
    // open), and a disk whose writes fail.
    const Refusal refusals[] = {
        {{EACCES, "opens"}, "it belongs to the user 4242, not to you"},
        {{EIO}, "the disk reported a read or write error"},
    };
    struct Edit {
        const char* name;
        std::function<void(CHistoryManager&)> make;
    };
    const Edit edits[] = {
        {"the calls cleared", [](CHistoryManager& store) { store.ClearCalls(1); }},
        {"the messages cleared", [](CHistoryManager& store) { store.ClearMessageHistory(); }},
        {"a message deleted",
         [](CHistoryManager& store) {
             store.DeleteMessage(store.GetMessages().front()->record.id);
         }},
        {"a delivery report", [](CHistoryManager& store) { store.UpdateMessageStatus(77, 1, 0); }},
    };
    int n = 0;
    for (const Refusal& refusal : refusals) {
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(edit.name) + ", " + refusal.says);
            const std::string base = DiskFaults::Folder() + "/" + std::to_string(++n) + "/";
            ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);
            LoadedProfile profile(base);
            ASSERT_TRUE(profile.loaded) << profile.log.Text();
            // The own phone, so that the calls pass the load checks at the next start.
            HudConfig& hud = profile->GetConfig()->GetHudConfig();
            hud.queueSipPhone = "101@pbx";
            hud.changed = 1;
            ASSERT_TRUE(profile->GetConfig()->SaveHudSettings());
            CHistoryManager& store = *profile->GetHistoryManager();
            MessageRecord sent = TextMessage("sent", 101);
            std::swap(sent.sender, sent.recipient);
            sent.direction = 1;
            sent.requestId = 77;
            store.AddMessage(sent);
            store.AddCall(CallFrom("201@pbx", 100));
            ASSERT_EQ(store.UnsavedCount(), 0u);
            std::vector<std::string> told;
            store.SetSaveFailureSink(
                [&told](const std::string& reason) { told.push_back(reason); });
            ManualClock clock;
            HeadlessLoop loop(clock);
            store.SetWriterLockWait(std::chrono::milliseconds(20));
            store.StartRetries(loop);

            if (refusal.fault.error == EACCES) {
                ASSERT_EQ(::chown(store.HistoryFile().c_str(), 4242, 4242), 0)
                    << "the test gives the file to another user: it runs as root";
            }
            DiskFaults::Fail(refusal.fault);
            edit.make(store);
            store.FinishWrites();
            loop.RunUntilIdle();
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find(refusal.says), std::string::npos) << told[0];
            EXPECT_FALSE(store.IsClearing());
            for (int round = 0; round < 3; ++round) {
                clock.Advance(CHistoryManager::kRetryInterval);
                loop.RunUntilIdle();
                store.FinishWrites();
            }
            EXPECT_EQ(told.size(), 1u);
            EXPECT_TRUE(store.Retry()) << "still tried again";
            DiskFaults::Heal();
            ASSERT_EQ(::chown(store.HistoryFile().c_str(), ::geteuid(), ::getegid()), 0);

            // Its rows stay as they were: the next start lists them.
            profile.Reopen();
            ASSERT_TRUE(profile.loaded);
            EXPECT_EQ(profile->GetHistoryManager()->GetCalls().size(), 1u);
            ASSERT_EQ(profile->GetHistoryManager()->GetMessages().size(), 1u);
            EXPECT_EQ(profile->GetHistoryManager()->GetMessages().front()->record.deliveryStatus,
                      0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, HistoryOnAFailingDisk,
                         ::testing::Values(DiskKind{"OwnFileSystem", false},
                                           DiskKind{"StandIn", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
