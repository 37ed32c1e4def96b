// A profile's stores and the files under their names. A store bears its profile's mark and writes
// only into the file it opened: a history.db or config.db deleted while the console runs is made
// anew and given what the console holds; one replaced by another file (another profile's store,
// another program's database) is never written into, but kept aside and named; a file that is not
// the profile's own found at the start is kept aside and told there, as a damaged one is; a store
// of an earlier version is taken as the profile's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HistoryRecords.h"
#include "ProfileFixture.h"
#include "StoreTestSupport.h"
#include "history/CHistoryManager.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "platform/ProfileKeyStore.h"
#include "profile/DefaultAccount.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/StoreStamp.h"
#include "support/ProfileDamage.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t npos = std::string::npos;

int64_t Scalar(const std::string& path, const std::string& sql) {
    SQLiteDatabase reader(path, SQLITE_OPEN_READONLY);
    SQLiteStatement query(reader);
    query.Sql(sql);
    return query.FetchRow() ? query.GetColumnInt64(0) : -1;
}

std::string ProfileIdIn(const std::string& path) {
    SQLiteDatabase reader(path, SQLITE_OPEN_READONLY);
    return StampedProfileId(reader);
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) {
        all += text + "\n";
    }
    return all;
}

// Another program's database: a table of its own and a row in it.
void MakeForeignDatabase(const std::string& path) {
    SQLiteDatabase other(path);
    other.Execute("CREATE TABLE invoices (number INTEGER, amount REAL);");
    other.Execute("INSERT INTO invoices VALUES (1, 9.5);");
}

// What takes the place of a store's file: another profile's store of the same name (a second
// profile of the same user, in its own folder, with calls and settings of its own), or another
// program's database.
enum class Stranger { OtherProfile, OtherProgram };

// ---------------------------------------------------------------------------------------------
// The start: the profile's stores are opened as the console opens them.

class StoresAtTheStart : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::make_unique<TempDir>();
        std::unique_ptr<WinProfile> profile = Open();
        ASSERT_NE(profile, nullptr);
        StoreHistoryRows(*profile->GetHistoryDb(), 12, 3);
        profile->GetConfigDb()->Execute(
            "INSERT OR REPLACE INTO hudcfg (key, value) VALUES ('ServerAddress', '10.1.2.3'), "
            "('InitialSetup', '0');");
        told.clear();
    }

    std::unique_ptr<WinProfile> Open() {
        auto profile = std::make_unique<WinProfile>(dir->Base(), &log.stream);
        profile->SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        profile->SetMessageSink([this](const std::string& text) { told.push_back(text); });
        if (!OpenProfileAtStartUp(*profile, DefaultAccountSettings{})) {
            return nullptr;
        }
        return profile;
    }
    std::string Folder() const { return dir->Base() + "lumo/"; }
    static int Count(SQLiteDatabase* db, const std::string& table) {
        SQLiteStatement q(*db);
        q.Sql("SELECT count(*) FROM " + table + ";");
        return q.FetchRow() ? q.GetColumnInt(0) : -1;
    }

    CapturedLog log;
    std::unique_ptr<TempDir> dir;
    std::vector<std::string> told;
};

// A file at a store's name that is not the profile's store is kept aside as it was found, the
// operator is told at the start which file, why and where it went, and a new store bearing the
// profile's mark takes its place; the other store is untouched.
TEST_F(StoresAtTheStart, AFileThatIsNotTheProfilesOwnIsKeptAsideAndToldAtTheStart) {
    TempDir elsewhere;
    struct Row {
        const char* file;
        const char* what;
        std::function<void(const std::string& path)> put;
        std::vector<std::string> words;
    };
    const Row rows[] = {
        {"history.db",
         "another profile's history",
         [&](const std::string& path) {
             LoadedProfile other(elsewhere.Base());
             StoreHistoryRows(*other->GetHistoryDb(), 7, 0);
             const std::string theirs = other->GetProfileFolder() + "/history.db";
             other.profile.reset();
             fs::rename(theirs, path);
         },
         {"is not this profile's file", "it belongs to another profile"}},
        {"history.db",
         "another program's database",
         [](const std::string& path) {
             fs::remove(path);
             MakeForeignDatabase(path);
         },
         {"is not this profile's file", "another program's database", "invoices"}},
        {"history.db",
         "a named pipe",
         [](const std::string& path) {
             fs::remove(path);
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         },
         {"is not this profile's file", "a named pipe"}},
        {"history.db",
         "a link to /dev/null, which takes every write and keeps nothing",
         [](const std::string& path) {
             fs::remove(path);
             fs::create_symlink("/dev/null", path);
         },
         {"is not this profile's file", "a socket or a device"}},
        {"config.db",
         "another program's database",
         [](const std::string& path) {
             fs::remove(path);
             MakeForeignDatabase(path);
         },
         {"is not this profile's file", "another program's database", "invoices"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + ": " + row.what);
        SetUp();
        const std::string path = Folder() + row.file;
        const std::string ownId = ProfileIdIn(Folder() + "config.db");
        row.put(path);
        const bool pipe = fs::is_fifo(path);
        const std::string strangerBytes = pipe ? std::string() : ReadWholeFile(path);

        std::unique_ptr<WinProfile> profile = Open();
        ASSERT_NE(profile, nullptr) << log.Text();
        const std::vector<std::string> kept = KeptCopiesOf(path);
        ASSERT_EQ(kept.size(), 1u) << log.Text();
        if (pipe) {
            EXPECT_TRUE(fs::is_fifo(kept[0]));
        } else {
            EXPECT_EQ(ReadWholeFile(kept[0]), strangerBytes) << "kept as it was found";
        }
        ASSERT_EQ(told.size(), 1u) << log.Text();
        for (const std::string& word : row.words) {
            EXPECT_NE(told[0].find(word), npos) << word << " in: " << told[0];
        }
        EXPECT_NE(told[0].find(path), npos) << told[0];
        EXPECT_NE(told[0].find(kept[0]), npos) << told[0];

        const bool history = std::string(row.file) == "history.db";
        EXPECT_EQ(Count(profile->GetHistoryDb(), "calls"), history ? 0 : 12);
        if (history) {
            EXPECT_TRUE(profile->GetHistoryManager()->GetCalls().empty());
        }
        EXPECT_EQ(profile->GetConfig()->GetHudConfig().serverAddress == "10.1.2.3", history);
        // The new store bears the profile's mark: history.db the id config.db names.
        EXPECT_EQ(ProfileIdIn(path), profile->GetProfileId());
        if (history) {
            EXPECT_EQ(profile->GetProfileId(), ownId);
        }
        profile.reset();
        told.clear();
        profile = Open();
        ASSERT_NE(profile, nullptr);
        EXPECT_TRUE(told.empty()) << told.front();
        EXPECT_EQ(KeptCopiesOf(path).size(), 1u);
    }
}

// Stores an earlier version made bear no mark: they hold the console's tables alone, so they are
// the profile's, marked as such and opened with everything in them, and nothing is told. A
// config.db without a mark beside a marked history.db takes the history's profile id.
TEST_F(StoresAtTheStart, StoresOfAnEarlierVersionAreTakenAsTheProfilesOwn) {
    struct Row {
        const char* what;
        std::vector<const char*> unmarked;
    };
    const Row rows[] = {
        {"both stores", {"config.db", "history.db"}},
        {"config.db alone", {"config.db"}},
        {"history.db alone", {"history.db"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        const std::string ownId = ProfileIdIn(Folder() + "config.db");
        ASSERT_FALSE(ownId.empty());
        for (const char* file : row.unmarked) {
            SQLiteDatabase store(Folder() + file);
            store.Execute("DROP TABLE storeidentity;");
            store.Execute("PRAGMA application_id = 0;");
        }
        ASSERT_TRUE(ProfileIdIn(Folder() + row.unmarked[0]).empty());

        std::unique_ptr<WinProfile> profile = Open();
        ASSERT_NE(profile, nullptr) << log.Text();
        EXPECT_TRUE(told.empty()) << told.front();
        EXPECT_TRUE(KeptCopiesOf(Folder() + "history.db").empty());
        EXPECT_TRUE(KeptCopiesOf(Folder() + "config.db").empty());
        EXPECT_EQ(Count(profile->GetHistoryDb(), "calls"), 12);
        EXPECT_EQ(profile->GetConfig()->GetHudConfig().serverAddress, "10.1.2.3");
        const std::string id = profile->GetProfileId();
        EXPECT_EQ(ProfileIdIn(Folder() + "config.db"), id);
        EXPECT_EQ(ProfileIdIn(Folder() + "history.db"), id);
        if (row.unmarked.size() == 1) {
            EXPECT_EQ(id, ownId) << "the marked store names the profile";
        }
    }
}

// ---------------------------------------------------------------------------------------------
// While the console runs: the stores, the history's writer on its thread, and the settings.

class StoresWhileRunning : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(profile.loaded);
        profile->SetMessageSink([this](const std::string& text) { told.push_back(text); });
        HudConfig& hud = profile->GetConfig()->GetHudConfig();
        hud.queueSipPhone = "101@pbx";
        hud.serverAddress = "10.1.2.3";
        hud.initialSetup = 0;
        hud.changed = 1;
        ASSERT_TRUE(profile->GetConfig()->SaveHudSettings());
        Store().SetSaveFailureSink(
            [this](const std::string& reason) { failures.push_back(reason); });
        Store().StartRetries(loop);
    }
    CHistoryManager& Store() { return *profile->GetHistoryManager(); }
    // The log's lines that say a store's file went while the console ran.
    size_t LoggedGone() {
        const std::string text = profile.log.Text();
        size_t lines = 0;
        for (size_t at = text.find("while the console ran"); at != npos;
             at = text.find("while the console ran", at + 1)) {
            ++lines;
        }
        return lines;
    }
    std::string File(const char* name) { return profile->GetProfileFolder() + "/" + name; }

    static CallHistoryRecord Call(int n) {
        return CallFrom(std::to_string(200 + n) + "@pbx", 1800000000 + n);
    }
    static MessageRecord Message(int n) {
        return TextMessage("message " + std::to_string(n), 1800000000 + n);
    }
    // What arrives from the exchange: each call record alone, the messages by the writer.
    void Arrive(int firstCall, int calls, int firstMessage, int messages) {
        for (int n = firstCall; n < firstCall + calls; ++n) {
            Store().AddCall(Call(n));
        }
        for (int n = firstMessage; n < firstMessage + messages; ++n) {
            Store().AddArrivedMessages({Message(n)}, [this](const std::vector<uint64_t>& ids) {
                for (uint64_t id : ids) {
                    taken.push_back(id != 0);
                }
            });
        }
    }
    // The writer's rounds come back and the retry timer runs until nothing waits.
    void Settle() {
        for (int round = 0; round < 5; ++round) {
            Store().FinishWrites();
            loop.RunUntilIdle();
            clock.Advance(CHistoryManager::kRetryInterval);
            loop.RunUntilIdle();
        }
        Store().FinishWrites();
    }
    // Puts the stranger in the store's place under its name, as a rename over it does.
    void PutInPlace(Stranger stranger, const char* name, const std::string& path) {
        const std::string aside = elsewhere.Base() + "stranger.db";
        if (stranger == Stranger::OtherProgram) {
            MakeForeignDatabase(aside);
        } else {
            LoadedProfile other(elsewhere.Base());
            StoreHistoryRows(*other->GetHistoryDb(), 7, 0);
            HudConfig& hud = other->GetConfig()->GetHudConfig();
            hud.serverAddress = "10.7.7.7";
            hud.changed = 1;
            ASSERT_TRUE(other->GetConfig()->SaveHudSettings());
            const std::string theirs = other->GetProfileFolder() + "/" + name;
            other.profile.reset();
            fs::rename(theirs, aside);
        }
        strangerBytes = ReadWholeFile(aside);
        fs::rename(aside, path);
    }

    LoadedProfile profile;
    TempDir elsewhere;
    ManualClock clock;
    HeadlessLoop loop{clock};
    std::vector<std::string> told;
    std::vector<std::string> failures;
    std::vector<bool> taken;
    std::string strangerBytes;
};

// history.db is deleted, or another file renamed over it, with calls and messages in it, and
// then 50 calls and 5 messages arrive. The file that took its name is never written to but kept
// aside; a new history.db bearing the profile's mark takes everything the console holds; the
// operator is told once what happened (no failure to save), and the next start lists it all.
TEST_F(StoresWhileRunning, AHistoryFileDeletedOrReplacedIsMadeAnewWithWhatTheConsoleHolds) {
    struct Row {
        const char* what;
        bool deleted;
        Stranger stranger;
    };
    const Row rows[] = {
        {"deleted", true, Stranger::OtherProfile},
        {"replaced by another profile's history", false, Stranger::OtherProfile},
        {"replaced by another program's database", false, Stranger::OtherProgram},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = File("history.db");
        for (const std::string& kept : KeptCopiesOf(path)) {
            fs::remove(kept);
        }
        fs::remove(path);
        profile.Reopen();
        told.clear();
        failures.clear();
        taken.clear();
        SetUp();
        Arrive(1, 3, 1, 1);
        Settle();
        ASSERT_EQ(Scalar(path, "SELECT count(*) FROM calls;"), 3);
        ASSERT_TRUE(told.empty()) << told.front();

        if (row.deleted) {
            fs::remove(path);
        } else {
            ASSERT_NO_FATAL_FAILURE(PutInPlace(row.stranger, "history.db", path));
        }
        // The stranger's own profile took the log stream with it.
        InstallProcessLogStream(&profile.log.stream);
        const size_t loggedBefore = LoggedGone();
        Arrive(4, 50, 2, 5);
        Settle();

        EXPECT_TRUE(failures.empty()) << "no failure to save: " << failures.front();
        ASSERT_EQ(told.size(), 1u) << Joined(told);
        EXPECT_EQ(LoggedGone() - loggedBefore, 1u) << "logged once, as told";
        EXPECT_NE(told[0].find(path), npos) << told[0];
        const std::vector<std::string> kept = KeptCopiesOf(path);
        if (row.deleted) {
            EXPECT_NE(told[0].find("was deleted while the console ran"), npos) << told[0];
            EXPECT_TRUE(kept.empty());
        } else {
            EXPECT_NE(told[0].find("was replaced by another file"), npos) << told[0];
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_NE(told[0].find(kept[0]), npos) << told[0];
            EXPECT_EQ(ReadWholeFile(kept[0]), strangerBytes) << "never written into";
        }
        EXPECT_EQ(Store().UnsavedCount(), 0u);
        EXPECT_EQ(taken, std::vector<bool>(6, true)) << "every message was taken";
        EXPECT_EQ(ProfileIdIn(path), profile->GetProfileId());
        EXPECT_EQ(Scalar(path, "SELECT count(*) FROM calls;"), 53);
        EXPECT_EQ(Scalar(path, "SELECT count(*) FROM messages;"), 6);

        profile.Reopen();
        ASSERT_TRUE(profile.loaded);
        EXPECT_EQ(Store().GetCalls().size(), 53u);
        EXPECT_EQ(Store().GetMessages().size(), 6u);
    }
}

// A message that arrives after the writer found history.db gone or replaced, but before the new
// file is made, is taken into the new file (and the exchange answered), not held for a following
// that has already happened.
TEST_F(StoresWhileRunning, AMessageThatComesBeforeTheFileIsFollowedGoesIntoTheNewOne) {
    const struct {
        const char* what;
        bool deleted;
        int first;
        int64_t held;  // calls, and messages, the console holds by then
    } rows[] = {{"deleted", true, 1, 2}, {"replaced", false, 11, 4}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = File("history.db");
        Arrive(row.first, 1, row.first, 1);
        Settle();
        if (row.deleted) {
            fs::remove(path);
        } else {
            ASSERT_NO_FATAL_FAILURE(PutInPlace(Stranger::OtherProgram, "history.db", path));
        }
        taken.clear();
        told.clear();
        // The writer learns what became of the file with this call and hands it back; the
        // following it asks for waits in the loop when the message comes.
        Arrive(row.first + 1, 1, 0, 0);
        Store().FinishWrites();
        Arrive(0, 0, row.first + 1, 1);
        Settle();
        EXPECT_EQ(taken, std::vector<bool>{true}) << "the message was taken";
        EXPECT_EQ(Store().UnsavedCount(), 0u);
        EXPECT_EQ(told.size(), 1u) << Joined(told);
        EXPECT_EQ(Scalar(path, "SELECT count(*) FROM messages;"), row.held);
        EXPECT_EQ(Scalar(path, "SELECT count(*) FROM calls;"), row.held);
        for (const std::string& kept : KeptCopiesOf(path)) {
            fs::remove(kept);
        }
    }
}

// The operator's own messages go through the writer as calls do: one sent after history.db was
// deleted goes into a new file, not into the deleted one, and is told as the calls are.
TEST_F(StoresWhileRunning, AMessageSentAfterTheHistoryFileWentIsSavedInTheNewOne) {
    const std::string path = File("history.db");
    Store().AddMessage(Message(1));
    Settle();
    fs::remove(path);
    MessageRecord sent = Message(2);
    sent.direction = 1;
    std::swap(sent.sender, sent.recipient);
    Store().AddMessage(sent);
    Settle();
    EXPECT_EQ(Store().UnsavedCount(), 0u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("was deleted while the console ran"), npos) << told[0];
    EXPECT_EQ(Scalar(path, "SELECT count(*) FROM messages;"), 2);
    EXPECT_TRUE(failures.empty()) << failures.front();
}

// config.db is deleted, or another file renamed over it: the next save of the settings makes a
// new config.db bearing the profile's mark with every setting the console holds, never writes
// into the other file (kept aside), and tells the operator; the next start opens the profile as
// it was, not the setup wizard.
TEST_F(StoresWhileRunning, ASettingsFileDeletedOrReplacedIsMadeAnewWithEverySetting) {
    struct Row {
        const char* what;
        bool deleted;
        Stranger stranger;
    };
    const Row rows[] = {
        {"deleted", true, Stranger::OtherProfile},
        {"replaced by another profile's settings", false, Stranger::OtherProfile},
        {"replaced by another program's database", false, Stranger::OtherProgram},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        profile.Reopen();
        SetUp();
        told.clear();
        const std::string path = File("config.db");
        for (const std::string& kept : KeptCopiesOf(path)) {
            fs::remove(kept);
        }
        HudConfig& hud = profile->GetConfig()->GetHudConfig();
        hud.watchExtensions.clear();
        WatchExtension watched;
        watched.extension = "204";
        hud.watchExtensions.push_back(watched);
        hud.watchListChanged = 1;
        ASSERT_TRUE(profile->GetConfig()->SaveWatchExtensionSettings());
        const std::string ownId = profile->GetProfileId();

        if (row.deleted) {
            fs::remove(path);
        } else {
            ASSERT_NO_FATAL_FAILURE(PutInPlace(row.stranger, "config.db", path));
        }
        hud.serverAddress = "10.4.4.4";
        hud.changed = 1;
        EXPECT_TRUE(profile->GetConfig()->SaveHudSettings());

        ASSERT_EQ(told.size(), 1u) << Joined(told);
        EXPECT_NE(told[0].find(path), npos) << told[0];
        const std::vector<std::string> kept = KeptCopiesOf(path);
        if (row.deleted) {
            EXPECT_NE(told[0].find("was deleted while the console ran"), npos) << told[0];
            EXPECT_TRUE(kept.empty());
        } else {
            EXPECT_NE(told[0].find("was replaced by another file"), npos) << told[0];
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(ReadWholeFile(kept[0]), strangerBytes) << "never written into";
        }
        EXPECT_EQ(ProfileIdIn(path), ownId);

        told.clear();
        profile.Reopen();
        ASSERT_TRUE(profile.loaded);
        EXPECT_TRUE(told.empty()) << "nothing more to tell";
        const HudConfig& read = profile->GetConfig()->GetHudConfig();
        EXPECT_EQ(read.serverAddress, "10.4.4.4");
        EXPECT_EQ(read.queueSipPhone, "101@pbx");
        EXPECT_EQ(read.initialSetup, 0) << "no setup wizard";
        ASSERT_EQ(read.watchExtensions.size(), 1u);
        EXPECT_EQ(read.watchExtensions[0].extension, "204");
        EXPECT_EQ(profile->GetProfileId(), ownId);
        EXPECT_EQ(Scalar(File("history.db"), "SELECT count(*) FROM storeidentity;"), 1)
            << "history.db is still the profile's";
        EXPECT_TRUE(KeptCopiesOf(File("history.db")).empty());
    }
}

}  // namespace
