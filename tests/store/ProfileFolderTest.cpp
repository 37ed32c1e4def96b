// The profile's folder, its links and its copies: the console keeps writing into the files it
// opened, so a link to the data folder swapped to another folder and back never sends a row into
// two files nor sets her own file aside; a copy of her folder written over it in place while the
// console runs (a copy tool's older copy) is given back what the console lists that it lost, and
// the operator is told.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HerProfile.h"
#include "StoreTestSupport.h"
#include "history/CHistoryManager.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"
#include "support/ProfileDamage.h"

namespace fs = std::filesystem;

namespace folder_links_test {

constexpr size_t npos = std::string::npos;

// Writes bytes over the file in place, as cp does to a file that exists: the same file (its
// inode), other content.
void WriteOverInPlace(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The data folder reached through a link (a synced folder, another disk), as operators set it
// up: "data" leads to her real folder.
class LinkedDataFolder : public HerProfile {
protected:
    void SetUp() override {
        dir = std::make_unique<TempDir>();
        fs::create_directories(Real());
        fs::create_symlink(Real(), Link());
    }
    std::string Base() const override { return Link() + "/"; }
    std::string Real() const { return dir->path + "/real"; }
    std::string Link() const { return dir->path + "/data"; }
    std::string RealFile(const std::string& name) const { return Real() + "/lumo/" + name; }
    // The link leads to target from now on, as `ln -sfn` swaps it.
    void PointLinkAt(const std::string& target) {
        const std::string swapped = Link() + ".new";
        fs::create_symlink(target, swapped);
        fs::rename(swapped, Link());
    }
};

TEST_F(LinkedDataFolder, EachRowIsStoredOnceWhateverTheFoldersLinksAndCopiesDo) {
    struct Row {
        const char* what;
        // Done to the folder while the console runs; copy: a copy of her folder made earlier.
        std::function<void(const std::string& copy)> meanwhile;
        // How many notices the operator is told: history.db's, then config.db's.
        size_t told;
    };
    const Row rows[] = {
        {"the link swapped to an empty folder and back",
         [this](const std::string&) {
             const std::string empty = dir->path + "/empty";
             fs::create_directories(empty);
             PointLinkAt(empty);
             Arrive(kFirstCalls + kLaterCalls, kArriving);
             SaveASetting();
             PointLinkAt(Real());
         },
         0},
        {"the link swapped to an older copy of her folder and back",
         [this](const std::string& copy) {
             PointLinkAt(copy);
             Arrive(kFirstCalls + kLaterCalls, kArriving);
             SaveASetting();
             PointLinkAt(Real());
         },
         0},
        {"an older copy of her folder written over it in place",
         [this](const std::string& copy) {
             for (const char* name : {"history.db", "config.db", "application.db"}) {
                 WriteOverInPlace(RealFile(name), ReadWholeFile(copy + "/lumo/" + name));
             }
             Arrive(kFirstCalls + kLaterCalls, kArriving);
             SaveASetting();
         },
         2},
        {"an older copy of her folder, written more often since, written over it in place",
         [this](const std::string& copy) {
             // Each write of another program raises the copy's change counter above hers.
             const std::string copied = copy + "/lumo/history.db";
             SQLiteDatabase other(copied, SQLiteDatabase::kDefaultFlags, "unix");
             for (int write = 0; write < 100; ++write) {
                 other.Execute("INSERT INTO historycfg VALUES ('w', 'w');");
                 other.Execute("DELETE FROM historycfg WHERE key = 'w';");
             }
             WriteOverInPlace(RealFile("history.db"), ReadWholeFile(copied));
             Arrive(kFirstCalls + kLaterCalls, kArriving);
             SaveASetting();
         },
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeFirstCalls());
        // A copy of her folder as it was then (a backup, a synced folder's other side).
        Close();
        const std::string copy = dir->path + "/copy";
        fs::copy(Real(), copy, fs::copy_options::recursive);
        const std::string copiedHistory = ReadWholeFile(copy + "/lumo/history.db");
        ASSERT_NO_FATAL_FAILURE(Open());
        Arrive(kFirstCalls, kLaterCalls);
        SaveASetting();
        const int cardType = profile->GetConfig()->GetHudConfig().cardType;
        told.clear();

        row.meanwhile(copy);
        Arrive(kFirstCalls + kLaterCalls + kArriving, kArriving);
        const size_t listed = profile->GetHistoryManager()->GetCalls().size();
        EXPECT_EQ(listed, size_t{kFirstCalls + kLaterCalls + 2 * kArriving});
        Close();

        // Every call the console listed is in her file, once.
        const std::string history = RealFile("history.db");
        EXPECT_EQ(ReadPlainly(history, "SELECT count(*) FROM calls;"), std::to_string(listed))
            << log.Text();
        EXPECT_EQ(ReadPlainly(history, "SELECT count(DISTINCT starttime) FROM calls;"),
                  std::to_string(listed));
        EXPECT_EQ(
            ReadPlainly(RealFile("config.db"), "SELECT value FROM hudcfg WHERE key = 'CardType';"),
            std::to_string(3 - cardType))
            << "the setting changed last is in her file";
        EXPECT_TRUE(KeptCopiesOf(history).empty()) << "her own file is never set aside";
        if (std::string(row.what).find("link") != npos) {
            EXPECT_TRUE(ReadWholeFile(copy + "/lumo/history.db") == copiedHistory)
                << "nothing is written into the folder the link led to meanwhile";
            EXPECT_FALSE(fs::exists(dir->path + "/empty/lumo")) << "nothing is made there";
        }
        EXPECT_EQ(told.size(), row.told) << log.Text();
        if (row.told > 0 && !told.empty()) {
            EXPECT_NE(told[0].find(history), npos) << told[0];
            EXPECT_NE(told[0].find("was changed while the console ran"), npos) << told[0];
            EXPECT_NE(told[0].find("calls: " + std::to_string(kLaterCalls) + ", messages: 0"), npos)
                << told[0];
        }
        if (row.told > 1 && told.size() > 1) {
            EXPECT_NE(told[1].find(RealFile("config.db")), npos) << told[1];
            EXPECT_NE(told[1].find("Every setting the console holds"), npos) << told[1];
        }
        fs::remove_all(dir->path);
    }
}

}  // namespace folder_links_test
