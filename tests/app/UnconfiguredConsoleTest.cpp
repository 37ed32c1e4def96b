// A console whose server the operator has not set connects nowhere, whatever the operator presses,
// and a console whose settings could not be read says so, keeps them aside and counts as not set
// up, with its history kept.
#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QTest>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../store/StoreTestSupport.h"
#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "calls/ConnectionStatus.h"
#include "cards/CHalyxWatchView.h"
#include "controls/CHalyxButton.h"
#include "dialer/CHalyxDialer.h"
#include "frame/CMainFrame.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "resources/Resources.h"
#include "setup/CPropertySheet.h"
#include "setup/SetupDialogs.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/DiskFaults.h"
#include "support/LogTail.h"
#include "support/ProfileDamage.h"

namespace fs = std::filesystem;

namespace {

class UnconfiguredConsole : public WholeProgram {
protected:
    // The profile StartConsole would write, changed by edit while the console is closed, then
    // the console started on it with its message boxes read here.
    // dataFolder: where the profile lies, when not in the test's folder.
    void StartOnEditedProfile(const std::function<void(const std::string& profileFolder)>& edit,
                              const std::string& dataFolder = std::string()) {
        CHalyxApp::Setup setup = ConsoleSetup();
        if (!dataFolder.empty()) {
            setup.appDataFolder = dataFolder;
        }
        WriteConsoleProfile(setup);
        edit(setup.appDataFolder + std::to_string(kOperator) + "/");
        setup.messageBox = [this](const std::string& text) { told.push_back(text); };
        LaunchConsole(std::move(setup));
    }

    // Frame timer 4 as it fires a second after the start; true when it opened the wizard (which
    // the operator then cancels).
    bool ConnectTimerOpensTheWizard() {
        bool wizard = false;
        SetupDialogs::HookGuard hooks(SetupDialogsOf(), [&](QDialog& shown) {
            auto* sheet = qobject_cast<CPropertySheet*>(&shown);
            wizard = wizard || (sheet != nullptr && sheet->IsWizard());
            return 0;
        });
        Frame().StopFrameTimer(CMainFrame::kTimerConnect);
        Frame().OnTimer(CMainFrame::kTimerConnect);
        return ProcessUntil([&] { return wizard; });
    }

    void PressConnectionButton() {
        auto* button =
            Dialer().findChild<CHalyxButton*>(QString("dialerButton%1").arg(DialerId::kConnection));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    static void SetHudValue(const std::string& profileFolder, const std::string& key,
                            const std::string& value) {
        SQLiteDatabase config(profileFolder + "config.db");
        config.Execute("UPDATE hudcfg SET value='" + value + "' WHERE key='" + key + "';");
    }
    int32_t Link() const { return Frame().CallManager()->Connection().State(); }
    const HudConfig& Hud() const { return app->GetProfile()->GetConfig()->GetHudConfig(); }

    std::vector<std::string> told;
};

TEST_F(UnconfiguredConsole, NeitherTheStartNorTheConnectionButtonDialsAServerNobodySet) {
    struct Row {
        const char* what;
        const char* key;
        const char* value;
    };
    // The server of each profile is the test exchange's or none at all, so nothing that is
    // dialled leaves this machine.
    const Row rows[] = {
        {"the wizard was never finished", "InitialSetup", "1"},
        {"set up, but with no server", "ServerAddress", ""},
    };
    StartExchange();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        dir.remove();
        ASSERT_TRUE(dir.isValid());
        fs::create_directories(dir.path().toStdString());
        StartOnEditedProfile(
            [&](const std::string& folder) { SetHudValue(folder, row.key, row.value); });
        ASSERT_TRUE(app);
        EXPECT_EQ(Hud().initialSetup, 1) << "a console without its server is not set up";
        EXPECT_TRUE(ConnectTimerOpensTheWizard());
        EXPECT_EQ(Link(), ConnectionState::Disconnected);
        PressConnectionButton();
        EXPECT_EQ(Link(), ConnectionState::Disconnected);
        EXPECT_TRUE(exchange.Documents({{"method", "sauthenticate"}}).empty());
        // The log names no server, as none is dialled, and says why.
        const std::string log = WrittenLog(app->GetAppDataFolder() + "Logs/halyx.log");
        EXPECT_EQ(log.find("[CM] IP:"), std::string::npos);
        EXPECT_NE(log.find("[CM] No server is set up"), std::string::npos);
    }
}

TEST_F(UnconfiguredConsole, SettingsThatCannotBeReadAreToldKeptAsideAndCountAsNotSetUp) {
    StartExchange();
    std::string configFile;
    std::string damaged;
    StartOnEditedProfile([&](const std::string& folder) {
        SQLiteDatabase history(folder + "history.db");
        StoreHistoryRows(history, 20, 0);
        configFile = folder + "config.db";
        FillWithRandomBytes(configFile, fs::file_size(configFile), 5);
        damaged = ReadWholeFile(configFile);
    });
    ASSERT_TRUE(app);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(configFile), std::string::npos) << told[0];
    const std::vector<std::string> copies = KeptCopiesOf(configFile);
    ASSERT_EQ(copies.size(), 1u);
    const std::string& kept = copies[0];
    EXPECT_NE(told[0].find(kept), std::string::npos) << told[0];
    EXPECT_EQ(ReadWholeFile(kept), damaged);
    EXPECT_NE(Log().find(kept), std::string::npos);

    EXPECT_EQ(Hud().initialSetup, 1);
    EXPECT_TRUE(ConnectTimerOpensTheWizard());
    EXPECT_EQ(Link(), ConnectionState::Disconnected);
    // The history is kept whole; its pane shows it again once the own extension is known.
    SQLiteStatement stored(*app->GetProfile()->GetHistoryDb());
    stored.Sql("SELECT count(*) AS n FROM calls;");
    ASSERT_TRUE(stored.FetchRow());
    EXPECT_EQ(stored.GetColumnInt("n"), 20);
}

// A store the console cannot open at the start is told then, before the first call or the first
// OK meets it, with its cause and the file: settings or history another user owns (a console run
// once as root) with the command that makes them the operator's again, a folder at the history's
// name. Settings that could not be read are never taken for a new profile: no wizard offers to
// write over them, nothing connects, the card area says why, and the file stays as it was.
TEST_F(UnconfiguredConsole, AFileThatCannotBeOpenedIsToldAtTheStartAndNeverTakenForAFirstStart) {
    if (!DiskFaults::InChild()) {
        DiskFaults::RunThisTestInChild();
        return;
    }
    struct Row {
        const char* what;
        const char* file;
        bool folder;  // else the file is another user's
        bool settings;
        std::vector<std::string> says;
    };
    const Row rows[] = {
        {"settings of another user",
         "config.db",
         false,
         true,
         {"belong to the user 4242, not to you (root)", "not taken for a new one",
          "sudo chown -R root: '"}},
        {"a history of another user",
         "history.db",
         false,
         false,
         {"belongs to the user 4242, not to you (root)", "sudo chown -R root: '"}},
        {"a folder at the history's name",
         "history.db",
         true,
         false,
         {"could not be opened when the console started", "it is a folder, not a file"}},
    };
    StartExchange();
    DiskFaults::Fail(EACCES, "opens");
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        told.clear();
        const std::string data = DiskFaults::Folder() + "/" + std::to_string(++n) + "/";
        std::string path;
        std::string before;
        StartOnEditedProfile(
            [&](const std::string& folder) {
                path = folder + row.file;
                if (row.folder) {
                    fs::remove(path);
                    fs::create_directory(path);
                    return;
                }
                ASSERT_EQ(::chown(path.c_str(), 4242, 4242), 0)
                    << "the test gives the file to another user: it runs as root";
                before = ReadWholeFile(path);
            },
            data);
        ASSERT_TRUE(app);
        ASSERT_EQ(told.size(), 1u) << "told at the start: " << told.size();
        EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
        for (const std::string& words : row.says) {
            EXPECT_NE(told[0].find(words), std::string::npos) << words << " in: " << told[0];
        }
        if (!row.folder) {
            // The command names the profile's folder, quoted for the shell.
            const std::string folder = path.substr(0, path.rfind('/'));
            EXPECT_NE(told[0].find("sudo chown -R root: '" + folder + "'"), std::string::npos)
                << told[0];
        }
        EXPECT_FALSE(ConnectTimerOpensTheWizard()) << "taken for a first start";
        if (row.settings) {
            EXPECT_EQ(Link(), ConnectionState::Disconnected);
            EXPECT_NE(Log().find("Not connecting: the settings could not be read"),
                      std::string::npos);
            auto* line = WatchView().findChild<QLabel*>("setUpNoticeLine");
            ASSERT_NE(line, nullptr);
            EXPECT_TRUE(line->isVisible());
            EXPECT_EQ(line->text(), Resources::String(StringId::kSettingsUnreadable));
        }
        if (!row.folder) {
            app->ExitInstance();
            app.reset();
            ASSERT_EQ(::chown(path.c_str(), ::geteuid(), ::getegid()), 0);
            EXPECT_EQ(ReadWholeFile(path), before) << "written to";
        }
    }
}

}  // namespace
