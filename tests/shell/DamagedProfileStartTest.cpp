// Start-up on a profile a broken machine left behind: the operator is told in a window which file
// could not be read and where it went, the rest of the profile is kept, and a profile that cannot
// be opened at all ends the start with a word rather than silently.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../store/StoreTestSupport.h"
#include "history/CHistoryManager.h"
#include "platform/qt/AppSettingsFile.h"
#include "profile/WinProfile.h"
#include "start/CHalyxApp.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/ProfileDamage.h"
#include "support/qt/ThrowawayApp.h"

namespace fs = std::filesystem;

namespace {

class DamagedProfileStart : public ::testing::Test {
protected:
    CHalyxApp::Setup MakeSetup() {
        CHalyxApp::Setup setup = ThrowawayAppSetup(dir.path().toStdString());
        setup.messageBox = [this](const std::string& text) { told.push_back(text); };
        return setup;
    }
    std::string DataFolder() { return MakeSetup().appDataFolder; }

    // A first start, then a day's calls in the default profile.
    void StartOnceWithCalls(int calls) {
        CHalyxApp app(MakeSetup());
        ASSERT_TRUE(app.InitInstance());
        StoreHistoryRows(*app.GetProfile()->GetHistoryDb(), calls, 0);
        app.ExitInstance();
        told.clear();
    }

    static int StoredCalls(WinProfile& profile) {
        SQLiteStatement q(*profile.GetHistoryDb());
        q.Sql("SELECT count(*) AS n FROM calls;");
        return q.FetchRow() ? q.GetColumnInt("n") : -1;
    }

    QTemporaryDir dir;
    std::vector<std::string> told;
};

TEST_F(DamagedProfileStart, UnreadableAccountsAreToldAndTheProfileOpensWithItsHistory) {
    StartOnceWithCalls(25);
    const std::string accounts = DataFolder() + "application.db";
    FillWithRandomBytes(accounts, 12288, 77);
    const std::string damaged = ReadWholeFile(accounts);

    CHalyxApp app(MakeSetup());
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.GetProfile(), nullptr);
    EXPECT_EQ(app.GetProfile()->GetLoggedUser(), "lumo");
    EXPECT_EQ(StoredCalls(*app.GetProfile()), 25);
    const std::vector<std::string> kept = KeptCopiesOf(accounts);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadWholeFile(kept[0]), damaged);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(accounts), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(kept[0]), std::string::npos) << told[0];
    app.ExitInstance();
}

TEST_F(DamagedProfileStart, AnUnreadableSettingsFileIsKeptAsideAndTold) {
    const std::string path = MakeSetup().settingsPath;
    FillWithRandomBytes(path, 3000, 77);
    const std::string damaged = ReadWholeFile(path);

    CHalyxApp app(MakeSetup());
    ASSERT_TRUE(app.InitInstance());
    const std::vector<std::string> kept = KeptCopiesOf(path);
    ASSERT_EQ(kept.size(), 1u) << (told.empty() ? "" : told[0]);
    EXPECT_EQ(ReadWholeFile(kept[0]), damaged) << "never written over";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(kept[0]), std::string::npos) << told[0];
    // The new file holds what this start wrote.
    EXPECT_EQ(AppSettingsFile(path).GetInt("Update", "Restart", 7), 0);
    app.ExitInstance();
}

// The run that moved the settings file aside ended before anyone was told: the next start tells
// it, once.
TEST_F(DamagedProfileStart, ASettingsFileMovedAsideByARunThatDiedIsToldAtTheNextStart) {
    const std::string path = MakeSetup().settingsPath;
    FillWithRandomBytes(path, 3000, 77);
    const ChildEnd end = RunInChild([&] {
        AppSettingsFile settings(path);
        KillThisProcess();
        return true;
    });
    ASSERT_EQ(end, ChildEnd::Killed);
    const std::vector<std::string> kept = KeptCopiesOf(path);
    ASSERT_EQ(kept.size(), 1u) << "the dead run moved the file";
    {
        CHalyxApp app(MakeSetup());
        ASSERT_TRUE(app.InitInstance());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(kept[0]), std::string::npos) << told[0];
        app.ExitInstance();
    }
    told.clear();
    CHalyxApp again(MakeSetup());
    ASSERT_TRUE(again.InitInstance());
    EXPECT_TRUE(told.empty()) << told.front();
    again.ExitInstance();
}

TEST_F(DamagedProfileStart, AProfileThatCannotBeOpenedEndsTheStartWithAWord) {
    // Something that is no file where the accounts belong: nothing to move aside, nothing a
    // default account could be written to.
    fs::create_directories(DataFolder() + "application.db");
    CHalyxApp app(MakeSetup());
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(DataFolder()), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("halyx.log"), std::string::npos) << told[0];
    EXPECT_FALSE(fs::exists(DataFolder() + "lumo")) << "no default profile stands in";
    app.ExitInstance();
}

}  // namespace
