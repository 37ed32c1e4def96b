/*
 * Exercises FrameUpdateCheck, which opens update dialogs through an UpdaterFactory, reacts in
 * OnUpdateResult to the status they report, writes the "Update" section of an AppSettingsFile and
 * informs the user through a FrameUpdateHost. Recording doubles stand in for the factory, its
 * instances and the host. One UpdaterLog shared by all instances counts what was asked of them,
 * while the host turns message boxes, balloons and timers into strings. Outcomes are judged by the
 * settings values, those strings, and which instance the check still holds.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame/FrameUpdateCheck.h"
#include "frame/FrameUpdateHost.h"
#include "platform/ManualClock.h"
#include "platform/ProcessLauncher.h"
#include "platform/qt/AppSettingsFile.h"
#include "update/UpdaterStatus.h"
#if HALYX_UPDATER
#include "start/UpdaterHandOver.h"
#endif

namespace {

// What the update dialog objects were asked to do, across every instance the factory made.
struct UpdaterLog {
    // Every request passed to Create, in order. Tests clear it so that it lists only the instances
    // opened after that point.
    std::vector<UpdaterRequest> created;
    int checks = 0;
    int shown = 0;
    int focused = 0;
    int aborted = 0;
    // Raised in the constructor and lowered in the destructor, so it counts the instances still
    // owned by the check.
    int alive = 0;
    // Shared by all instances. Create resets it, so each new instance starts without a window, and
    // tests may set it directly to fake an open window.
    bool window = false;
};

class RecordingUpdater : public UpdaterInstance {
public:
    explicit RecordingUpdater(UpdaterLog& log) : log_(log) { ++log_.alive; }
    ~RecordingUpdater() override { --log_.alive; }
    void StartCheck() override { ++log_.checks; }
    void ShowWindow() override {
        ++log_.shown;
        log_.window = true;
    }
    bool HasWindow() const override { return log_.window; }
    void Focus() override { ++log_.focused; }
    void Abort() override { ++log_.aborted; }

private:
    UpdaterLog& log_;
};

struct RecordingFactory : UpdaterFactory {
    std::unique_ptr<UpdaterInstance> Create(const UpdaterRequest& request) override {
        log.created.push_back(request);
        log.window = false;
        return std::make_unique<RecordingUpdater>(log);
    }
    UpdaterLog log;
};

struct RecordingHost : FrameUpdateHost {
    bool IsClosing() const override { return closing; }
    bool IsSettingsOpen() const override { return settingsOpen; }
    std::string UpdateServerAddress() const override { return server; }
    // Folds each box into one string, such as "title|text|warning", so a row can compare a whole
    // box as one value.
    void ShowMessageBox(const std::string& title, const std::string& text, bool failure) override {
        boxes.push_back(title + "|" + text + (failure ? "|warning" : "|information"));
    }
    void ShowInfoBalloon(const std::string& title, const std::string& text, int seconds) override {
        balloons.push_back(title + "|" + text + "|" + std::to_string(seconds));
    }
    // Recorded as "id@ms"; for example, the "update now" row expects "7@1000".
    void StartFrameTimer(uint32_t id, uint32_t ms) override {
        timers.push_back(std::to_string(id) + "@" + std::to_string(ms));
    }
    bool HasUpdaterProgram() const override { return updaterProgram; }

    bool closing = false;
    bool settingsOpen = false;
    // True by default so that accepted updates go ahead; the test for a missing updater program
    // turns it off.
    bool updaterProgram = true;
    std::string server = "https://updates.example/dl/protected/Halyx_Update/";
    std::vector<std::string> boxes;
    std::vector<std::string> balloons;
    std::vector<std::string> timers;
};

constexpr int kUntouched = 77;  // what the "Update" values hold before the result

// Members are destroyed in reverse order, so check goes first while settings, factory, host and
// clock, which it refers to, still exist, and dir outlives the settings file inside it.
struct FrameUpdate : ::testing::Test {
    void SetUp() override {
        settings = std::make_unique<AppSettingsFile>(dir.path().toStdString() + "/app.ini");
        // A fixed wall time lets the LastUpdate stamp be computed exactly by the test.
        clock.SetWallSeconds(1700000000);
        check = std::make_unique<FrameUpdateCheck>(*settings, factory, host, TargetHandle(), clock);
    }
    // Writes sentinels so a row can tell a written value from an untouched one: kUntouched for
    // Pending and Restart, and "none" for LastUpdate.
    void MarkValues() {
        settings->SetInt("Update", "Pending", kUntouched);
        settings->SetInt("Update", "Restart", kUntouched);
        settings->SetString("Update", "LastUpdate", "none");
    }
    // Returns -1 when the key is absent.
    int Value(const char* name) const { return settings->GetInt("Update", name, -1); }

    QTemporaryDir dir;
    std::unique_ptr<AppSettingsFile> settings;
    RecordingFactory factory;
    RecordingHost host;
    ManualClock clock;
    std::unique_ptr<FrameUpdateCheck> check;
};

TEST_F(FrameUpdate, EveryResultOfACheckOrADialog) {
    enum Who { kAutomatic, kUser };
    struct Row {
        const char* what;
        Who who;
        bool closing;
        int status;
        // 1 when the result comes from a check instance; 0 for results from the offer or download
        // dialogs.
        int fromCheck;
        int pending;  // kUntouched: not written
        int restart;
        bool stamped;  // "LastUpdate" written
        const char* box;
        const char* balloon;
        const char* timer;
        int openedMode;  // -1: no new instance
        bool kept;       // the instance that reported is still held (and shown)
    };
    const char* latest =
        "Halyx Update|You already have the latest version of Halyx installed.|information";
    const Row rows[] = {
        {"automatic check, no update", kAutomatic, false, 9, 1, 0, kUntouched, false, nullptr,
         nullptr, nullptr, -1, false},
        {"automatic check fails", kAutomatic, false, 2, 1, 0, kUntouched, false, nullptr, nullptr,
         nullptr, -1, false},
        {"automatic check finds one", kAutomatic, false, 8, 1, kUntouched, kUntouched, false,
         nullptr, "Halyx|New version is available|10", nullptr, -1, false},
        {"user check, no update", kUser, false, 9, 1, 0, kUntouched, false, latest, nullptr,
         nullptr, -1, false},
        {"user check gets no valid description", kUser, false, 7, 1, 0, kUntouched, false,
         "Halyx Update|The check for updates failed. The update description is not "
         "valid.|warning",
         nullptr, nullptr, -1, false},
        {"user check reaches no server", kUser, false, 1, 1, 0, kUntouched, false,
         "Halyx Update|The check for updates failed. The update server could not be "
         "reached.|warning",
         nullptr, nullptr, -1, false},
        {"user check finds no updater", kUser, false, 4, 1, 0, kUntouched, false,
         "Halyx Update|The check for updates failed. The update program is missing on the "
         "update server.|warning",
         nullptr, nullptr, -1, false},
        {"user check finds one", kUser, false, 8, 1, kUntouched, kUntouched, false, nullptr,
         nullptr, nullptr, -1, true},
        {"offer cancelled", kUser, false, 9, 0, 0, kUntouched, false, nullptr, nullptr, nullptr, -1,
         false},
        {"offer accepted", kUser, false, 10, 0, kUntouched, kUntouched, false, nullptr, nullptr,
         nullptr, 1, false},
        {"download verified", kUser, false, 8, 0, kUntouched, kUntouched, false, nullptr, nullptr,
         nullptr, 2, false},
        {"download mismatch", kUser, false, 12, 0, 0, kUntouched, false, nullptr, nullptr, nullptr,
         -1, false},
        {"download cancelled", kUser, false, 13, 0, 0, kUntouched, false, nullptr, nullptr, nullptr,
         -1, false},
        {"no update folder", kUser, false, 0, 0, 0, kUntouched, false, nullptr, nullptr, nullptr,
         -1, false},
        {"update now", kUser, false, 14, 0, 1, 1, true, nullptr, nullptr, "7@1000", -1, false},
        {"update on exit", kUser, false, 15, 0, 1, 0, true, nullptr, nullptr, nullptr, -1, false},
        {"closing, check found one", kAutomatic, true, 8, 1, 0, kUntouched, false, nullptr, nullptr,
         nullptr, -1, false},
        {"closing, user check", kUser, true, 9, 1, 0, kUntouched, false, nullptr, nullptr, nullptr,
         -1, false},
        {"closing, update now", kUser, true, 14, 0, 0, kUntouched, false, nullptr, nullptr, nullptr,
         -1, false},
    };
    // Each row calls SetUp again for a fresh settings file, clock and check, and resets check,
    // host and log at its end, so nothing carries over between rows.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        if (row.who == kUser) {
            // The automatic check has had its result; later checks are the operator's.
            check->OnAutomaticCheckTimer();
            // Status 9 from a check ends the automatic check, as the "automatic check, no update"
            // row also shows.
            check->OnUpdateResult(9, 1);
            ASSERT_FALSE(check->IsAutomaticCheckPending());
        }
        // Opens the instance whose result the row reports; exactly one must be alive at this
        // point.
        check->OnCheckForUpdates();
        ASSERT_EQ(1, factory.log.alive);
        factory.log.created.clear();
        factory.log.shown = 0;
        // The sentinels are written after the check has started, so any change seen later was made
        // by the result itself.
        MarkValues();
        // Set only just before the result. The closing rows expect Pending 0 and no box, balloon,
        // timer or new instance, even for "update now".
        host.closing = row.closing;

        EXPECT_EQ(0, check->OnUpdateResult(row.status, row.fromCheck));

        // Trace: "update now" (14) writes Pending 1 and Restart 1, stamps LastUpdate and asks for
        // timer 7 at 1000 ms. "update on exit" (15) writes Pending 1 and Restart 0, stamps, and
        // sets no timer.
        EXPECT_EQ(row.pending, Value("Pending"));
        EXPECT_EQ(row.restart, Value("Restart"));
        const std::string stamp = settings->GetString("Update", "LastUpdate");
        if (row.stamped) {
            char expected[32];
            const std::time_t at = 1700000000;
            std::tm local{};
            // The expected stamp is the fixed clock time converted to local time and formatted as
            // year, month, day, hour, minute and second.
            localtime_r(&at, &local);
            std::strftime(expected, sizeof expected, "%Y%m%d%H%M%S", &local);
            EXPECT_EQ(expected, stamp);
        } else {
            EXPECT_EQ("none", stamp);
        }
        EXPECT_EQ(row.box ? std::vector<std::string>{row.box} : std::vector<std::string>{},
                  host.boxes);
        EXPECT_EQ(row.balloon ? std::vector<std::string>{row.balloon} : std::vector<std::string>{},
                  host.balloons);
        EXPECT_EQ(row.timer ? std::vector<std::string>{row.timer} : std::vector<std::string>{},
                  host.timers);
        // With no new instance, the reporting instance survives only in "kept" rows (only "user
        // check finds one"), and there it has been shown once.
        if (row.openedMode < 0) {
            EXPECT_TRUE(factory.log.created.empty());
            EXPECT_EQ(row.kept ? 1 : 0, factory.log.alive);
            EXPECT_EQ(row.kept ? 1 : 0, factory.log.shown);
        } else {
            ASSERT_EQ(1u, factory.log.created.size());
            const UpdaterRequest& opened = factory.log.created[0];
            EXPECT_EQ(row.openedMode, opened.mode);
            // Mode 2 requests, opened by "download verified", carry countdown 5. Only mode 1
            // requests, opened by "offer accepted", carry the server address.
            EXPECT_EQ(row.openedMode == 2 ? 5 : 0, opened.countdown);
            EXPECT_EQ(row.openedMode == 1 ? host.server : std::string(), opened.baseUrl);
            EXPECT_EQ(1, factory.log.alive);
            EXPECT_EQ(1, factory.log.shown);
        }
        EXPECT_EQ(row.kept || row.openedMode >= 0, check->HasUpdater());
        // Any check result that arrives while the frame is not closing ends the pending automatic
        // check.
        if (row.fromCheck != 0 && !row.closing) {
            EXPECT_FALSE(check->IsAutomaticCheckPending());
        }
        // The check is reset before the host and log it refers to are replaced.
        check.reset();
        host = RecordingHost();
        factory.log = UpdaterLog();
    }
}

// Without an updater program beside the console nothing could install the update: accepting it
// says so, downloads nothing, marks nothing pending and never ends the console.
TEST_F(FrameUpdate, AnAcceptedUpdateWithoutAnUpdaterProgramEndsNothing) {
    const char* box =
        "Halyx Update|No update program lies beside the console to install the update: nothing "
        "is installed, and the console keeps running.|warning";
    struct Row {
        const char* what;
        int status;
    };
    const Row rows[] = {
        {"offer accepted", kUpdateConfirmed},
        {"update now", kUpdateNow},
        {"update on exit", kUpdateOnExit},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        host.updaterProgram = false;
        // The host reports no updater program, so no accepted status may mark anything pending,
        // start a timer or open an instance.
        check->OnCheckForUpdates();
        factory.log.created.clear();
        MarkValues();
        // Pending is forced to 0 while Restart keeps its sentinel, a single warning box appears,
        // and the check no longer holds an updater.
        EXPECT_EQ(0, check->OnUpdateResult(row.status, 0));
        EXPECT_EQ(0, Value("Pending"));
        EXPECT_EQ(kUntouched, Value("Restart"));
        EXPECT_EQ(std::vector<std::string>{box}, host.boxes);
        EXPECT_TRUE(host.timers.empty()) << "the console would end";
        EXPECT_TRUE(factory.log.created.empty()) << "a download would start";
        EXPECT_FALSE(check->HasUpdater());
        check.reset();
        host = RecordingHost();
        factory.log = UpdaterLog();
    }
}

TEST_F(FrameUpdate, CheckCommandGuards) {
    // An open settings dialog, and separately a closing frame, each make the command do nothing.
    host.settingsOpen = true;
    check->OnCheckForUpdates();
    host.settingsOpen = false;
    host.closing = true;
    check->OnCheckForUpdates();
    host.closing = false;
    EXPECT_TRUE(factory.log.created.empty());

    MarkValues();
    // The timer opens a kUpdaterCheck request with the host's server address and calls StartCheck
    // once.
    check->OnAutomaticCheckTimer();
    ASSERT_EQ(1u, factory.log.created.size());
    EXPECT_EQ(kUpdaterCheck, factory.log.created[0].mode);
    EXPECT_EQ(host.server, factory.log.created[0].baseUrl);
    EXPECT_EQ(1, factory.log.checks);
    // Starting a check decides nothing: the values wait for the operator's decision.
    EXPECT_EQ(kUntouched, Value("Pending"));

    // A second command while the check runs only brings the object forward.
    check->OnCheckForUpdates();
    // The running instance is focused and no second one is created.
    EXPECT_EQ(1, factory.log.focused);
    EXPECT_EQ(1u, factory.log.created.size());

    // Its window open, the command does nothing at all; the exit aborts it.
    factory.log.window = true;
    EXPECT_TRUE(check->IsWindowOpen());
    check->OnCheckForUpdates();
    EXPECT_EQ(1, factory.log.focused);
    // Abort is passed on to the held instance.
    check->Abort();
    EXPECT_EQ(1, factory.log.aborted);

    // Once the automatic check has had its result, timer 8 starts nothing more.
    check->OnUpdateResult(9, 0);
    // Once a result with fromCheck 1 has arrived, the automatic check is no longer pending and the
    // timer opens nothing more.
    check->OnUpdateResult(9, 1);
    EXPECT_FALSE(check->IsAutomaticCheckPending());
    check->OnAutomaticCheckTimer();
    EXPECT_EQ(1u, factory.log.created.size());
}

TEST_F(FrameUpdate, TheDescriptionKeyComesFromTheSettings) {
    check->OnCheckForUpdates();
    ASSERT_EQ(1u, factory.log.created.size());
    EXPECT_EQ("", factory.log.created[0].keyHex);  // the built-in key stands
    // The first check must report before the next command, since otherwise that command would only
    // focus the running instance instead of creating a new one.
    check->OnUpdateResult(9, 1);
    settings->SetString("Update", FrameUpdateCheck::kKeySetting,
                        "00112233445566778899aabbccddeeff");
    settings->SetString("Update", FrameUpdateCheck::kIvSetting, "0001020304050607");
    // The new request carries the hex strings exactly as stored under kKeySetting and kIvSetting.
    check->OnCheckForUpdates();
    ASSERT_EQ(2u, factory.log.created.size());
    EXPECT_EQ("00112233445566778899aabbccddeeff", factory.log.created[1].keyHex);
    EXPECT_EQ("0001020304050607", factory.log.created[1].ivHex);
}

// The decisions reach the hand-over at exit: "update on exit" starts the updater without a
// restart, "update now" with one, and a refused update starts nothing.
#if HALYX_UPDATER
TEST_F(FrameUpdate, DecisionsReachTheHandOverAtExit) {
    // Records each argument list and always reports success, so the hand-over proceeds without
    // starting any process.
    struct Launcher : ProcessLauncher {
        bool Start(const std::string&, const std::vector<std::string>& arguments,
                   const std::string&, std::string&) override {
            started.push_back(arguments);
            return true;
        }
        std::vector<std::vector<std::string>> started;
    };
    const std::string folder = dir.path().toStdString();
    // Puts an updater file in the folder so that UpdaterHandOver finds a program to start.
    std::ofstream(folder + "/updater") << "#!/bin/sh\n";
    struct Row {
        int status;
        std::vector<std::vector<std::string>> started;
    };
    const Row rows[] = {
        {15, {{"halyx_update"}}},
        {14, {{"halyx_update", "restart"}}},
        {12, {}},
        {13, {}},
    };
    // The rows share one settings file and check. Restart is reset before each row, and Pending
    // must read 0 after each hand-over, so no decision leaks into the next row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        settings->SetInt("Update", "Restart", 0);  // as start-up leaves it
        check->OnUpdateResult(row.status, 0);
        Launcher launcher;
        UpdaterHandOver(*settings, launcher, folder).Run();
        // 15 starts the updater without the restart argument, 14 with it, and 12 and 13 start
        // nothing.
        EXPECT_EQ(row.started, launcher.started);
        EXPECT_EQ(0, Value("Pending"));
    }
}
#endif

}  // namespace
