// OK in the settings sheet and Finish in the wizard, on a real profile on disk and through the
// console's own call manager, with the process killed at a point of the write-back as a crash or
// a power cut there would: the next start finds either everything the operator confirmed or
// everything as it was before, never a mix.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "../calls/CallManagerDoubles.h"
#include "../store/ProfileFixture.h"
#include "calls/CCallManager.h"
#include "platform/HeadlessLoop.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "setup/CallManagerSettings.h"
#include "setup/ProfileSettingsStore.h"
#include "setup/SettingsCallManager.h"
#include "setup/SettingsWriteBack.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/SlowDisk.h"

namespace {

// The servers the settings name. The call manager and the directory try them as soon as they
// are taken, so each is a name that fails here without asking a name server (its first label is
// longer than the 63 bytes a label may have).
constexpr char kOldServer[] =
    "pbx-oldxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.invalid";
constexpr char kNewServer[] =
    "pbx-newxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.invalid";
constexpr char kOldDirectory[] =
    "ldap-oldxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.invalid";
constexpr char kNewDirectory[] =
    "ldap-newxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.invalid";

// Where the write-back is cut short: as the change is handed to be written, at the first sync of
// that change's commit, or as the answer that it was written arrives.
enum class CutAt { Nothing, Write, FirstSync, Answer };

// The answers of the store's commit thread, run on the test's thread as the GUI thread runs them.
class AnswerQueue {
public:
    ProfileSettingsStore::ToGuiThread Poster() {
        return [this](std::function<void()> answer) {
            std::lock_guard<std::mutex> lock(mutex_);
            answers_.push_back(std::move(answer));
            arrived_.notify_all();
        };
    }
    // Runs the next answer; false when none came within a bound only a hang reaches.
    bool RunNext() {
        std::function<void()> answer;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!arrived_.wait_for(lock, std::chrono::seconds(30),
                                   [&] { return !answers_.empty(); })) {
                return false;
            }
            answer = std::move(answers_.front());
            answers_.erase(answers_.begin());
        }
        answer();
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::function<void()>> answers_;
};

// The profile's store, with the process killed when the write-back reaches the cut.
class CrashingStore : public SettingsStore {
public:
    CrashingStore(WinProfile& profile, CutAt cut, AnswerQueue& answers)
        : store_(profile, {}, answers.Poster()), cut_(cut) {}

    WinConfig& Config() override { return store_.Config(); }
    void WriteChange(const WinConfig& next,
                     std::function<void(const SettingsWriteAnswer&)> done) override {
        Reach(CutAt::Write);
        store_.WriteChange(next, [this, done = std::move(done)](const SettingsWriteAnswer& a) {
            Reach(CutAt::Answer);
            done(a);
        });
    }
    bool IsLdapPaneOn() const override { return false; }
    bool HasContactStore() const override { return false; }
    void ClearLdapSource() override {}
    void ReloadLdap() override {}

private:
    void Reach(CutAt point) const {
        if (point == cut_) {
            KillThisProcess();
        }
    }

    ProfileSettingsStore store_;
    CutAt cut_;
};

// The console's own call manager over the profile's settings, as the program wires it: the
// write-back reaches it through the same adapter.
struct ConsoleManager {
    explicit ConsoleManager(WinConfig& config) { created = manager.Create(loop, shell, config); }
    ~ConsoleManager() { manager.DestroyAllCalls(); }

    HeadlessLoop loop;
    RecordingShell shell;
    CCallManager manager;
    CallManagerSettings settings{manager};
    bool created = false;
};

class OneOkOneTransaction : public ::testing::Test {
protected:
    // The profile as the operator set it up before: old server, one rule, two watched
    // extensions, an old directory.
    void SetUpOldSettings() {
        profile.Reopen();
        ASSERT_TRUE(profile.loaded);
        WinConfig& config = *profile->GetConfig();
        HudConfig& hud = config.GetHudConfig();
        hud.serverAddress = kOldServer;
        hud.username = "200";
        hud.queueSipPhone = "200";
        hud.initialSetup = 0;
        hud.changed = 1;
        hud.ClearWatchExtensions();
        for (const char* number : {"200", "201"}) {
            WatchExtension entry;
            entry.extension = number;
            entry.type = 1;
            hud.watchExtensions.push_back(entry);
        }
        hud.watchListChanged = 1;
        config.GetRoutingConfig().rules = {{"9", 1, "", "", "old"}};
        config.GetRoutingConfig().changed = 1;
        config.GetLdapConfig().serverAddress = kOldDirectory;
        config.GetLdapConfig().changed = 1;
        ASSERT_TRUE(config.SaveRoutingSettings());
        ASSERT_TRUE(config.SaveHudSettings());
        ASSERT_TRUE(config.SaveWatchExtensionSettings());
        ASSERT_TRUE(config.SaveLdapSettings());
    }

    // Every table the OK writes, as the next start reads it.
    struct Stored {
        std::string server;
        std::string rule;
        size_t watched = 0;
        std::string directory;
    };
    Stored Read() {
        profile.Reopen();
        Stored stored;
        if (!profile.loaded) {
            return stored;
        }
        const WinConfig& config = *profile->GetConfig();
        stored.server = config.GetHudConfig().serverAddress;
        stored.rule = config.GetRoutingConfig().rules.empty()
                          ? std::string()
                          : config.GetRoutingConfig().rules.front().description;
        stored.watched = config.GetHudConfig().watchExtensions.size();
        stored.directory = config.GetLdapConfig().serverAddress;
        return stored;
    }

    // The operator's edit: every page changed.
    static void EditEverything(WinConfig& copy) {
        HudConfig& hud = copy.GetHudConfig();
        hud.serverAddress = kNewServer;
        hud.changed = 1;
        WatchExtension entry;
        entry.extension = "202";
        entry.type = 1;
        hud.watchExtensions.push_back(entry);
        hud.watchListChanged = 1;
        copy.GetRoutingConfig().rules.front().description = "new";
        copy.GetRoutingConfig().changed = 1;
        copy.GetLdapConfig().serverAddress = kNewDirectory;
        copy.GetLdapConfig().changed = 1;
    }

    LoadedProfile profile;
};

TEST_F(OneOkOneTransaction, AKillAnywhereInTheWriteBackLeavesAllOldOrAllNew) {
    enum class Window { Sheet, Wizard };
    struct Row {
        const char* what;
        Window window;
        CutAt cut;
        bool confirmed;  // the OK reached the file
    };
    const Row rows[] = {
        {"sheet, killed as the change is handed to be written", Window::Sheet, CutAt::Write, false},
        {"sheet, killed at the first sync of the commit", Window::Sheet, CutAt::FirstSync, false},
        {"sheet, killed as the answer arrives", Window::Sheet, CutAt::Answer, true},
        {"sheet, not killed", Window::Sheet, CutAt::Nothing, true},
        {"wizard, killed as the change is handed to be written", Window::Wizard, CutAt::Write,
         false},
        {"wizard, killed at the first sync of the commit", Window::Wizard, CutAt::FirstSync, false},
        {"wizard, killed as the answer arrives", Window::Wizard, CutAt::Answer, true},
        {"wizard, not killed", Window::Wizard, CutAt::Nothing, true},
    };
    const Stored before{kOldServer, "old", 2, kOldDirectory};
    // The new server's watched list starts again from the own extension; the wizard takes the
    // list as the operator picked it.
    const Stored afterSheet{kNewServer, "new", 1, kNewDirectory};
    const Stored afterWizard{kNewServer, "new", 3, kNewDirectory};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUpOldSettings();
        const ChildEnd end = RunInChild([&] {
            profile.Reopen();
            if (!profile.loaded) {
                return false;
            }
            WinConfig copy(*profile->GetConfig());
            EditEverything(copy);
            ConsoleManager console(*profile->GetConfig());
            if (!console.created) {
                return false;
            }
            AnswerQueue answers;
            CrashingStore store(*profile, row.cut, answers);
            std::unique_ptr<SlowDisk> disk;
            if (row.cut == CutAt::FirstSync) {
                disk = std::make_unique<SlowDisk>(profile->GetProfileFolder());
                disk->OnSync([] { KillThisProcess(); });
            }
            bool saved = false;
            auto told = [&](const SettingsWriteAnswer& answer) { saved = answer.saved; };
            if (row.window == Window::Wizard) {
                SettingsWriteBack::ApplySetupWizard(copy, store, console.settings, told);
            } else {
                SettingsWriteBack::ApplySettingsSheet(copy, store, console.settings, told);
            }
            return answers.RunNext() && saved;
        });
        EXPECT_EQ(end, row.cut == CutAt::Nothing ? ChildEnd::Finished : ChildEnd::Killed);
        const Stored stored = Read();
        const Stored& expected = !row.confirmed                ? before
                                 : row.window == Window::Sheet ? afterSheet
                                                               : afterWizard;
        EXPECT_EQ(stored.server, expected.server);
        EXPECT_EQ(stored.rule, expected.rule);
        EXPECT_EQ(stored.watched, expected.watched);
        EXPECT_EQ(stored.directory, expected.directory);
    }
}

// A table that cannot be saved, the connection settings' included, takes the others back with
// it: nothing of the OK reaches the file, the console keeps the settings it had (the link is not
// touched), and the answer names the file and the reason.
TEST_F(OneOkOneTransaction, ATableThatCannotBeSavedTakesTheOthersBack) {
    for (const char* table : {"hudcfg", "ldapcfg", "watchcfg", "routingcfg"}) {
        SCOPED_TRACE(table);
        SetUpOldSettings();
        SQLiteDatabase& db = *profile->GetConfigDb();
        db.Execute(std::string("CREATE TRIGGER refuse BEFORE DELETE ON ") + table +
                   " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        WinConfig copy(*profile->GetConfig());
        EditEverything(copy);
        ConsoleManager console(*profile->GetConfig());
        ASSERT_TRUE(console.created);
        AnswerQueue answers;
        ProfileSettingsStore store(*profile, {}, answers.Poster());
        std::optional<SettingsWriteAnswer> answer;
        SettingsWriteBack::ApplySettingsSheet(copy, store, console.settings,
                                              [&](const SettingsWriteAnswer& a) { answer = a; });
        ASSERT_TRUE(answer.has_value() || answers.RunNext());
        ASSERT_TRUE(answer.has_value());
        EXPECT_FALSE(answer->saved);
        EXPECT_EQ(answer->file, profile->GetConfigDb()->Path());
        EXPECT_NE(answer->reason.find("refused"), std::string::npos) << answer->reason;
        const WinConfig& config = *profile->GetConfig();
        EXPECT_EQ(config.GetHudConfig().serverAddress, kOldServer);
        EXPECT_EQ(config.GetLdapConfig().serverAddress, kOldDirectory);
        EXPECT_TRUE(console.shell.historyCleared.empty()) << "the histories stay";
        db.Execute("DROP TRIGGER refuse;");

        const Stored stored = Read();
        EXPECT_EQ(stored.server, kOldServer);
        EXPECT_EQ(stored.rule, "old");
        EXPECT_EQ(stored.watched, 2u);
        EXPECT_EQ(stored.directory, kOldDirectory);
    }
}

// The profile folder removed while the console runs: the OK is not saved, and the answer says
// what happened to the folder, not SQLite's "unable to open" or "readonly database".
TEST_F(OneOkOneTransaction, AFolderRemovedWhileRunningIsTheReasonGiven) {
    SetUpOldSettings();
    const std::string folder = profile->GetProfileFolder();
    std::filesystem::remove_all(folder);
    WinConfig copy(*profile->GetConfig());
    EditEverything(copy);
    ConsoleManager console(*profile->GetConfig());
    ASSERT_TRUE(console.created);
    AnswerQueue answers;
    ProfileSettingsStore store(*profile, {}, answers.Poster());
    std::optional<SettingsWriteAnswer> answer;
    SettingsWriteBack::ApplySettingsSheet(copy, store, console.settings,
                                          [&](const SettingsWriteAnswer& a) { answer = a; });
    ASSERT_TRUE(answer.has_value() || answers.RunNext());
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->saved);
    EXPECT_NE(answer->reason.find("its folder " + folder + " was removed or moved"),
              std::string::npos)
        << answer->reason;
    EXPECT_EQ(profile->GetConfig()->GetHudConfig().serverAddress, kOldServer);
}

}  // namespace
