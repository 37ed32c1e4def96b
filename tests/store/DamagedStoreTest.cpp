// A profile whose files were removed, filled with random bytes or cut short, opened as the
// console opens it at start-up: what the operator had is never dropped, a file that cannot be
// read is kept under another name and the operator is told which file and where it went, and the
// console goes on with a fresh store in its place.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "history/CHistoryManager.h"
#include "platform/ProfileKeyStore.h"
#include "profile/DefaultAccount.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/ProfileDamage.h"
#include "support/TestDisk.h"

namespace fs = std::filesystem;

namespace {

// The default account's profile as an operator leaves it after a day's work: connection
// settings, watched extensions, a routing rule, directory settings, calls and messages.
class DamagedProfile : public ::testing::Test {
protected:
    static constexpr int kCalls = 40;
    static constexpr int kMessages = 30;
    static constexpr int kWatched = 18;

    void SetUp() override { MakeProfile(); }

    // A new base folder (or the one given, empty) with the day's profile in it.
    void MakeProfile(const std::string& folder = {}) {
        dirHolder = std::make_unique<TempDir>();
        base = folder.empty() ? std::string() : folder + "/";
        told.clear();
        std::unique_ptr<WinProfile> profile = Open();
        ASSERT_NE(profile, nullptr);
        SQLiteDatabase& config = *profile->GetConfigDb();
        config.Execute("BEGIN;");
        config.Execute(
            "INSERT INTO hudcfg (key, value) VALUES ('ServerAddress', '10.1.2.3'), "
            "('Username', '200'), ('QueueSipPhone', '200'), ('InitialSetup', '0');");
        for (int i = 0; i < kWatched; ++i) {
            config.Execute("INSERT INTO watchcfg (extension, name, type) VALUES ('" +
                           std::to_string(201 + i) + "', '', 1);");
        }
        config.Execute("INSERT INTO routingcfg (pattern) VALUES ('9');");
        // A directory the contact store searches at once: its name fails here without asking a
        // name server (a first label over 63 bytes).
        config.Execute("INSERT INTO ldapcfg (key, value) VALUES ('ServerAddress', '" +
                       std::string(64, 'a') + ".invalid');");
        config.Execute("COMMIT;");
        StoreHistoryRows(*profile->GetHistoryDb(), kCalls, kMessages);
    }

    // A start of the console: the accounts, the signed-in profile, the default account when
    // none opens. Null when no profile could be loaded.
    std::unique_ptr<WinProfile> Open() {
        auto profile = std::make_unique<WinProfile>(Base(), &log.stream);
        profile->SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        profile->SetMessageSink([this](const std::string& text) { told.push_back(text); });
        if (!OpenProfileAtStartUp(*profile, DefaultAccountSettings{})) {
            return nullptr;
        }
        return profile;
    }

    std::string Base() const { return base.empty() ? dirHolder->Base() : base; }
    std::string Folder() const { return Base() + "lumo/"; }

    static int Count(SQLiteDatabase* db, const std::string& table) {
        if (db == nullptr) {
            return -1;
        }
        SQLiteStatement q(*db);
        q.Sql("SELECT count(*) AS n FROM " + table + ";");
        return q.FetchRow() ? q.GetColumnInt("n") : -1;
    }

    static constexpr size_t npos = std::string::npos;

    CapturedLog log;
    std::unique_ptr<TempDir> dirHolder;
    std::string base;  // empty: dirHolder's
    std::vector<std::string> told;
};

enum class StoreDamage { Removed, RandomBytes, CutInHalf };

void BreakStoreFile(const std::string& path, StoreDamage damage) {
    const auto size = fs::file_size(path);
    switch (damage) {
        case StoreDamage::Removed:
            fs::remove(path);
            break;
        case StoreDamage::RandomBytes:
            FillWithRandomBytes(path, size, 20240517);
            break;
        case StoreDamage::CutInHalf:
            fs::resize_file(path, size / 2);
            break;
    }
}

TEST_F(DamagedProfile, TheAccountsFileLostOrUnreadableNeverCostsTheProfile) {
    struct Row {
        const char* what;
        StoreDamage damage;
        bool told;
    };
    const Row rows[] = {
        {"removed: found again as on a first start, nothing to tell", StoreDamage::Removed, false},
        {"random bytes", StoreDamage::RandomBytes, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MakeProfile();
        const std::string file = Base() + "application.db";
        BreakStoreFile(file, row.damage);
        const std::string damagedBytes = ReadWholeFile(file);
        told.clear();

        std::unique_ptr<WinProfile> profile = Open();
        ASSERT_NE(profile, nullptr) << log.Text();
        EXPECT_EQ(profile->GetLoggedUser(), "lumo");
        EXPECT_EQ(Count(profile->GetHistoryDb(), "calls"), kCalls);
        EXPECT_EQ(Count(profile->GetHistoryDb(), "messages"), kMessages);
        EXPECT_EQ(Count(profile->GetConfigDb(), "watchcfg"), kWatched);
        EXPECT_EQ(Count(profile->GetConfigDb(), "routingcfg"), 1);
        EXPECT_EQ(Count(profile->GetConfigDb(), "ldapcfg"), 1);
        const HudConfig& hud = profile->GetConfig()->GetHudConfig();
        EXPECT_EQ(hud.serverAddress, "10.1.2.3");
        EXPECT_EQ(hud.initialSetup, 0) << "the profile is still set up: no wizard";
        EXPECT_EQ(profile->GetHistoryManager()->GetCalls().size(), size_t{kCalls});

        const std::vector<std::string> kept = KeptCopiesOf(file);
        if (!row.told) {
            EXPECT_TRUE(told.empty());
            EXPECT_TRUE(kept.empty());
            continue;
        }
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadWholeFile(kept[0]), damagedBytes) << "kept as it was found";
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(file), npos) << told[0];
        EXPECT_NE(told[0].find(kept[0]), npos) << told[0];
        EXPECT_NE(log.Text().find(kept[0]), npos);
    }
}

TEST_F(DamagedProfile, AStoreThatCannotBeReadIsKeptAsideToldAndStartedAfresh) {
    struct Row {
        const char* file;
        StoreDamage damage;
    };
    const Row rows[] = {
        {"config.db", StoreDamage::RandomBytes},
        {"history.db", StoreDamage::RandomBytes},
        {"history.db", StoreDamage::CutInHalf},
        {"contacts.db", StoreDamage::RandomBytes},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) +
                     (row.damage == StoreDamage::CutInHalf ? " cut" : " bytes"));
        MakeProfile();
        const std::string file = Folder() + row.file;
        if (row.damage == StoreDamage::RandomBytes && fs::file_size(file) == 0) {
            std::ofstream(file, std::ios::binary) << std::string(8192, 'x');
        }
        BreakStoreFile(file, row.damage);
        const std::string damagedBytes = ReadWholeFile(file);
        told.clear();

        // contacts.db is only opened when a profile is made: the lost accounts bring that about.
        if (std::string(row.file) == "contacts.db") {
            fs::remove(Base() + "application.db");
        }
        std::unique_ptr<WinProfile> profile = Open();
        ASSERT_NE(profile, nullptr) << log.Text();
        const std::vector<std::string> kept = KeptCopiesOf(file);
        ASSERT_EQ(kept.size(), 1u) << log.Text();
        EXPECT_EQ(ReadWholeFile(kept[0]), damagedBytes) << "kept as it was found";
        ASSERT_EQ(told.size(), 1u) << log.Text();
        EXPECT_NE(told[0].find(file), npos) << told[0];
        EXPECT_NE(told[0].find(kept[0]), npos) << told[0];
        EXPECT_NE(log.Text().find(kept[0]), npos);

        const bool configLost = std::string(row.file) == "config.db";
        const bool historyLost = std::string(row.file) == "history.db";
        // The other stores are untouched.
        EXPECT_EQ(Count(profile->GetConfigDb(), "watchcfg"), configLost ? 0 : kWatched);
        EXPECT_EQ(Count(profile->GetHistoryDb(), "calls"), historyLost ? 0 : kCalls);
        EXPECT_EQ(Count(profile->GetHistoryDb(), "messages"), historyLost ? 0 : kMessages);
        // A profile whose settings were set aside is not set up: the wizard, no connection.
        EXPECT_EQ(profile->GetConfig()->GetHudConfig().initialSetup, configLost ? 1 : 0);

        // The fresh stores take what comes next.
        CallHistoryRecord call;
        call.dialledNumber = "555";
        call.startTime = 1800000000;
        call.callType = 1;
        profile->GetHistoryManager()->AddCall(call);
        HudConfig& hud = profile->GetConfig()->GetHudConfig();
        hud.serverAddress = "10.9.9.9";
        hud.changed = 1;
        EXPECT_TRUE(profile->GetConfig()->SaveHudSettings());
        EXPECT_EQ(Count(profile->GetHistoryDb(), "calls"), historyLost ? 1 : kCalls + 1);
        profile.reset();
        EXPECT_EQ(ReadWholeFile(kept[0]), damagedBytes) << "the kept copy is never written";
    }
}

// A crash in the middle of a write left history.db's own journal, and the disk garbled one of its
// records: playing it back, as the console plays back its own journal, damages the calls table
// while the header and the schema still read. The damaged history is kept aside and told like
// any unreadable store, never shown; the next start finds the fresh one and has nothing more to
// tell.
TEST_F(DamagedProfile, AHistoryDamagedByItsHotJournalIsKeptAsideAndTold) {
    const std::string file = Folder() + "history.db";
    uint32_t callsPage = 0;
    {
        SQLiteDatabase history(file);
        SQLiteStatement q(history);
        q.Sql("SELECT rootpage FROM sqlite_master WHERE name='calls';");
        ASSERT_TRUE(q.FetchRow());
        callsPage = static_cast<uint32_t>(q.GetColumnInt("rootpage"));
    }
    ASSERT_TRUE(CutShort(file, "UPDATE calls SET duration = duration + 1;", 3, Writer::Console));
    ASSERT_TRUE(GarbleJournalRecord(file, callsPage, 4242));
    told.clear();

    std::unique_ptr<WinProfile> profile = Open();
    ASSERT_NE(profile, nullptr) << log.Text();
    const std::vector<std::string> kept = KeptCopiesOf(file);
    ASSERT_EQ(kept.size(), 1u) << log.Text();
    ASSERT_EQ(told.size(), 1u) << log.Text();
    EXPECT_NE(told[0].find(file), npos) << told[0];
    EXPECT_NE(told[0].find(kept[0]), npos) << told[0];
    EXPECT_EQ(Count(profile->GetHistoryDb(), "calls"), 0);
    EXPECT_TRUE(profile->GetHistoryManager()->GetCalls().empty());
    EXPECT_EQ(Count(profile->GetConfigDb(), "watchcfg"), kWatched) << "the settings stay";
    profile.reset();

    told.clear();
    profile = Open();
    ASSERT_NE(profile, nullptr) << log.Text();
    EXPECT_TRUE(told.empty()) << told.front();
    EXPECT_EQ(KeptCopiesOf(file).size(), 1u);
}

// The console is killed while it tells that it moved a damaged store aside (the box is up, or
// was about to be): the next start tells it, and the start after that has nothing to tell.
TEST_F(DamagedProfile, AStoreMovedAsideIsToldEvenWhenTheRunThatMovedItDied) {
    const std::string file = Folder() + "history.db";
    BreakStoreFile(file, StoreDamage::RandomBytes);
    const ChildEnd end = RunInChild([&] {
        WinProfile profile(Base(), &log.stream);
        profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        profile.SetMessageSink([](const std::string&) { KillThisProcess(); });
        OpenProfileAtStartUp(profile, DefaultAccountSettings{});
        return true;
    });
    ASSERT_EQ(end, ChildEnd::Killed);
    const std::vector<std::string> kept = KeptCopiesOf(file);
    ASSERT_EQ(kept.size(), 1u) << "the dead run moved the file";
    told.clear();

    std::unique_ptr<WinProfile> profile = Open();
    ASSERT_NE(profile, nullptr) << log.Text();
    ASSERT_EQ(told.size(), 1u) << log.Text();
    EXPECT_NE(told[0].find(file), npos) << told[0];
    EXPECT_NE(told[0].find(kept[0]), npos) << told[0];
    EXPECT_EQ(KeptCopiesOf(file).size(), 1u) << "the fresh store is not moved in turn";
    profile.reset();

    told.clear();
    profile = Open();
    ASSERT_NE(profile, nullptr) << log.Text();
    EXPECT_TRUE(told.empty()) << told.front();
}

// A damaged store on a disk with no room left: it is moved aside, but no new one can be made.
// The notice says so, with the reason and the folder to make room in; it never promises a new
// store.
TEST_F(DamagedProfile, AStoreThatCannotBeReplacedOnAFullDiskIsToldSo) {
    TempDir outer;
    const std::string data = outer.path + "/data";
    ASSERT_TRUE(fs::create_directory(data));
    TestDisk disk(data);
    ASSERT_TRUE(disk.Ready()) << disk.Error();
    MakeProfile(data);
    const std::string file = Folder() + "history.db";
    BreakStoreFile(file, StoreDamage::RandomBytes);
    ASSERT_TRUE(disk.Fill()) << disk.Error();
    told.clear();

    std::unique_ptr<WinProfile> profile = Open();
    const std::vector<std::string> kept = KeptCopiesOf(file);
    ASSERT_EQ(kept.size(), 1u) << log.Text();
    ASSERT_EQ(told.size(), 1u) << log.Text();
    EXPECT_NE(told[0].find(file), npos) << told[0];
    EXPECT_NE(told[0].find(kept[0]), npos) << told[0];
    EXPECT_NE(told[0].find("no new one could be made"), npos) << told[0];
    EXPECT_NE(told[0].find("full"), npos) << "the reason: " << told[0];
    EXPECT_NE(told[0].find("Make room in " + Folder()), npos) << told[0];
    EXPECT_EQ(told[0].find("a new one was made"), npos) << told[0];
    profile.reset();
    ASSERT_TRUE(disk.Free()) << disk.Error();
}

// A profile other users can reach: its key file belongs to another user (so the stored
// passwords read as empty, and the exchange would refuse the sign-in for no reason it can name),
// or a folder of it every user may write. The operator is told what, where, and what to do.
TEST_F(DamagedProfile, AProfileOtherUsersCanReachIsToldWithWhatToDo) {
    struct Row {
        const char* what;
        std::function<void(const std::string& base, const std::string& folder)> expose;
        std::vector<std::string> words;  // what the notice must say
    };
    const Row rows[] = {
        {"the key file is another user's",
         [](const std::string& base, const std::string&) {
             ASSERT_EQ(::chown((base + ProfileKeyStore::kKeyFileName).c_str(), 54321, 54321), 0);
         },
         {"stored passwords", "belongs to user uid 54321", ProfileKeyStore::kKeyFileName,
          "empty password", "Start the console as the user who owns"}},
        {"every user may write in the profile folder",
         [](const std::string&, const std::string& folder) {
             fs::permissions(folder, fs::perms::all);
         },
         {"can be written by every user", "(its rights are 777)", "chmod 700 "}},
        {"every user may write in the base folder",
         [](const std::string& base, const std::string&) { fs::permissions(base, fs::perms::all); },
         {"can be written by every user", "(its rights are 777)", "chmod 700 "}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MakeProfile();
        row.expose(Base(), Folder());
        told.clear();
        std::unique_ptr<WinProfile> profile = Open();
        ASSERT_NE(profile, nullptr) << log.Text();
        ASSERT_EQ(told.size(), 1u) << log.Text();
        for (const std::string& word : row.words) {
            EXPECT_NE(told[0].find(word), npos) << word << " in: " << told[0];
        }
    }
}

TEST_F(DamagedProfile, AStoreThatOpensIsNeverMovedAndNothingIsTold) {
    std::unique_ptr<WinProfile> profile = Open();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(Count(profile->GetHistoryDb(), "calls"), kCalls);
    for (const auto& entry : fs::directory_iterator(Folder())) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("unreadable"), npos) << name;
    }
}

}  // namespace
