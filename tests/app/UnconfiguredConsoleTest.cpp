// A console whose server the operator has not set connects nowhere, whatever the operator presses,
// and a console whose settings could not be read says so, keeps them aside and counts as not set
// up, with its history kept.
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../store/StoreTestSupport.h"
#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "calls/ConnectionStatus.h"
#include "controls/CHalyxButton.h"
#include "dialer/CHalyxDialer.h"
#include "frame/CMainFrame.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "setup/CPropertySheet.h"
#include "setup/SetupDialogs.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/LogTail.h"
#include "support/ProfileDamage.h"

namespace fs = std::filesystem;

namespace {

class UnconfiguredConsole : public WholeProgram {
protected:
    // The profile StartConsole would write, changed by edit while the console is closed, then
    // the console started on it with its message boxes read here.
    void StartOnEditedProfile(const std::function<void(const std::string& profileFolder)>& edit) {
        CHalyxApp::Setup setup = ConsoleSetup();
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

}  // namespace
