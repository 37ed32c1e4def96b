// Start-up on a profile a broken machine left behind: the operator is told in a window which file
// could not be read and where it went, the rest of the profile is kept, and a profile that cannot
// be opened at all ends the start with a word rather than silently.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/qt/AppSettingsFile.h"
#include "shell/CHalyxApp.h"
#include "store/CHistoryManager.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/WinProfile.h"
#include "support/qt/ThrowawayApp.h"

namespace fs = std::filesystem;

namespace {

class DamagedProfileStart : public ::testing::Test {
protected:
    static std::string FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void FillWithRandomBytes(const std::string& path, size_t size) {
        std::mt19937 bytes(77);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (size_t i = 0; i < size; ++i) {
            out.put(static_cast<char>(bytes() & 0xFF));
        }
    }

    // The files of folder whose names start with stem, other than the file named name itself.
    static std::vector<std::string> KeptBeside(const std::string& folder, const std::string& stem,
                                               const std::string& name) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string file = entry.path().filename().string();
            if (file.rfind(stem, 0) == 0 && file != name) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }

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
        SQLiteDatabase& history = *app.GetProfile()->GetHistoryDb();
        history.Execute("BEGIN;");
        for (int i = 0; i < calls; ++i) {
            history.Execute(
                "INSERT INTO calls (caller, callee, calltype, starttime) VALUES "
                "('201', '200', 1, " +
                std::to_string(1700000000 + i) + ");");
        }
        history.Execute("COMMIT;");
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
    FillWithRandomBytes(accounts, 12288);
    const std::string damaged = FileBytes(accounts);

    CHalyxApp app(MakeSetup());
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.GetProfile(), nullptr);
    EXPECT_EQ(app.GetProfile()->GetLoggedUser(), "lumo");
    EXPECT_EQ(StoredCalls(*app.GetProfile()), 25);
    const std::vector<std::string> kept = KeptBeside(DataFolder(), "application", "application.db");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(FileBytes(kept[0]), damaged);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(accounts), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(kept[0]), std::string::npos) << told[0];
    app.ExitInstance();
}

TEST_F(DamagedProfileStart, AnUnreadableSettingsFileIsKeptAsideAndTold) {
    const std::string path = MakeSetup().settingsPath;
    FillWithRandomBytes(path, 3000);
    const std::string damaged = FileBytes(path);

    CHalyxApp app(MakeSetup());
    ASSERT_TRUE(app.InitInstance());
    const std::string folder = fs::path(path).parent_path().string();
    const std::string name = fs::path(path).filename().string();
    const std::vector<std::string> kept = KeptBeside(folder, "Halyx Console", name);
    ASSERT_EQ(kept.size(), 1u) << (told.empty() ? "" : told[0]);
    EXPECT_EQ(FileBytes(kept[0]), damaged) << "never written over";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(kept[0]), std::string::npos) << told[0];
    // The new file holds what this start wrote.
    EXPECT_EQ(AppSettingsFile(path).GetInt("Update", "Restart", 7), 0);
    app.ExitInstance();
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
