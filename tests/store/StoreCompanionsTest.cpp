// What lies beside the profile's stores as SQLite's companions of a file: a write-ahead log or a
// rollback journal that the store's own last writer did not leave there (another program's log,
// another store's journal, the log of a copy of the same file, the journal of an older copy) is
// never played into the store: her rows and settings stay what the console wrote, the stranger is
// kept aside as it was found, and the operator is told which file, beside which store, why and
// where it went, whether it was there when the console started or came while it ran. The journal
// the console's own write left when a crash cut it short is played back as SQLite plays it.
#include <gtest/gtest.h>
#include <sqlite3.h>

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

namespace companions_test {

constexpr size_t npos = std::string::npos;

// The companions of path kept beside it as not its own ("history.db" + "-wal" ->
// "history.foreign-<time>.db-wal").
std::vector<std::string> KeptCompanionsOf(const std::string& path, const std::string& suffix) {
    const fs::path file(path);
    const std::string stem = file.stem().string() + ".foreign-";
    const std::string end = file.extension().string() + suffix;
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(stem, 0) == 0 && name.size() > end.size() &&
            name.compare(name.size() - end.size(), end.size(), end) == 0) {
            kept.push_back(entry.path().string());
        }
    }
    return kept;
}

// The write-ahead log a connection in WAL mode keeps while it is open, after sql, as its bytes.
std::string WriteAheadLogOf(const std::string& path, const std::string& sql) {
    SQLiteDatabase db(path);
    db.Execute("PRAGMA journal_mode=WAL;");
    db.Execute("PRAGMA wal_autocheckpoint=0;");
    db.Execute(sql);
    return ReadWholeFile(path + "-wal");
}

void PutFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

enum class When { BeforeTheOpen, WhileOpen };

// Her profile: the first calls and her server, a copy of the profile's stores made along the way
// (an older copy of them), then the later calls.
class CompanionsOfTheStores : public HerProfile {
protected:
    void MakeProfile() {
        dir = std::make_unique<TempDir>();
        elsewhere = std::make_unique<TempDir>();
        ASSERT_NO_FATAL_FAILURE(MakeFirstCalls());
        Close();
        for (const char* name : {"history.db", "config.db"}) {
            fs::copy_file(Folder() + name, Older(name));
        }
        ASSERT_NO_FATAL_FAILURE(Open());
        Arrive(kFirstCalls, kLaterCalls);
        told.clear();
    }

    std::string Older(const std::string& name) const { return elsewhere->Base() + name; }

    std::unique_ptr<TempDir> elsewhere;
};

TEST_F(CompanionsOfTheStores, OnlyWhatTheStoresOwnLastWriterLeftIsPlayedIntoIt) {
    struct Row {
        const char* what;
        const char* store;
        const char* suffix;
        // Puts the companion beside the store at path (the profile open or not) and gives its
        // bytes as they were put there.
        std::function<std::string(const std::string& path)> put;
        // Why it is not the store's, as the operator reads it.
        const char* why;
    };
    const Row rows[] = {
        {"another program's write-ahead log beside history.db", "history.db", "-wal",
         [this](const std::string& path) {
             const std::string other = elsewhere->Base() + "invoices.db";
             const std::string bytes = WriteAheadLogOf(
                 other,
                 "CREATE TABLE invoices (number INTEGER, amount REAL); WITH RECURSIVE n(i) AS "
                 "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) INSERT INTO invoices "
                 "SELECT i, i * 9.5 FROM n;");
             PutFile(path + "-wal", bytes);
             return bytes;
         },
         "the console keeps no write-ahead log"},
        {"config.db's journal of a write cut short, under history.db's name", "history.db",
         "-journal",
         [this](const std::string& path) {
             const std::string config = Folder() + "config.db";
             EXPECT_TRUE(CutShort(config,
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < 400) INSERT INTO watchcfg (extension, name, type) "
                                  "SELECT 5000 + i, 'cut', 1 FROM n;",
                                  2, Writer::Console));
             fs::rename(config + "-journal", path + "-journal");
             return ReadWholeFile(path + "-journal");
         },
         "it was written for another file"},
        {"the write-ahead log of another copy of history.db", "history.db", "-wal",
         [this](const std::string& path) {
             const std::string copy = elsewhere->Base() + "copy.db";
             fs::copy_file(path, copy);
             const std::string bytes = WriteAheadLogOf(
                 copy,
                 "DELETE FROM calls WHERE id % 2 = 0; INSERT INTO calls (caller, callee, "
                 "duration, calltype, starttime, direction) VALUES ('999@pbx', '101@pbx', 1, 4, "
                 "1, 0);");
             PutFile(path + "-wal", bytes);
             return bytes;
         },
         "the console keeps no write-ahead log"},
        {"the write-ahead log of another copy of config.db", "config.db", "-wal",
         [this](const std::string& path) {
             const std::string copy = elsewhere->Base() + "copy.db";
             fs::copy_file(path, copy);
             const std::string bytes = WriteAheadLogOf(
                 copy, "UPDATE hudcfg SET value = '10.9.9.9' WHERE key = 'ServerAddress';");
             PutFile(path + "-wal", bytes);
             return bytes;
         },
         "the console keeps no write-ahead log"},
        {"the journal another program's write left on an older copy of history.db", "history.db",
         "-journal",
         [this](const std::string& path) {
             const std::string older = Older("history.db");
             EXPECT_TRUE(CutShort(older, "DELETE FROM calls;", 3, Writer::OtherProgram));
             fs::rename(older + "-journal", path + "-journal");
             return ReadWholeFile(path + "-journal");
         },
         "the console did not write it"},
        {"the journal a console's write left on an older copy of history.db", "history.db",
         "-journal",
         [this](const std::string& path) {
             const std::string older = Older("history.db");
             EXPECT_TRUE(CutShort(older, "DELETE FROM calls;", 3, Writer::Console));
             fs::rename(older + "-journal", path + "-journal");
             return ReadWholeFile(path + "-journal");
         },
         "it was written for an older state of that file"},
    };
    for (const Row& row : rows) {
        for (const When when : {When::BeforeTheOpen, When::WhileOpen}) {
            const bool before = when == When::BeforeTheOpen;
            SCOPED_TRACE(std::string(row.what) + (before ? ", before the open" : ", while open"));
            ASSERT_NO_FATAL_FAILURE(MakeProfile());
            const std::string path = Folder() + row.store;
            const std::string companion = path + row.suffix;
            if (before) {
                Close();
            }
            const std::string planted = row.put(path);
            ASSERT_FALSE(planted.empty());
            if (before) {
                ASSERT_NO_FATAL_FAILURE(Open());
                EXPECT_EQ(profile->GetHistoryManager()->GetCalls().size(),
                          size_t{kFirstCalls + kLaterCalls});
                EXPECT_EQ(profile->GetConfig()->GetHudConfig().serverAddress, kServer);
            }
            Arrive(kFirstCalls + kLaterCalls, kArriving);
            SaveASetting();
            Close();

            EXPECT_EQ(ReadPlainly(Folder() + "history.db", "SELECT count(*) FROM calls;"),
                      std::to_string(kFirstCalls + kLaterCalls + kArriving))
                << log.Text();
            EXPECT_EQ(ReadPlainly(Folder() + "config.db",
                                  "SELECT value FROM hudcfg WHERE key = 'ServerAddress';"),
                      kServer);
            EXPECT_FALSE(fs::exists(companion)) << "left where SQLite finds it";
            const std::vector<std::string> kept = KeptCompanionsOf(path, row.suffix);
            EXPECT_EQ(kept.size(), 1u) << log.Text();
            const std::string keptAs = kept.size() == 1 ? kept[0] : "<not kept>";
            EXPECT_TRUE(ReadWholeFile(keptAs) == planted) << "kept as it was found";
            EXPECT_EQ(told.size(), 1u) << log.Text();
            const std::string notice = told.empty() ? std::string() : told[0];
            for (const std::string& word : {companion, path, std::string(row.why), keptAs}) {
                EXPECT_NE(notice.find(word), npos) << word << " in: " << notice;
            }

            // The next start has nothing more to tell, and finds everything where it was.
            told.clear();
            ASSERT_NO_FATAL_FAILURE(Open());
            EXPECT_TRUE(told.empty()) << told.front();
            EXPECT_EQ(profile->GetHistoryManager()->GetCalls().size(),
                      size_t{kFirstCalls + kLaterCalls + kArriving});
            Close();
        }
    }
}

// A console that died in the middle of a write left its journal: the next start plays it back,
// whether the write had reached the file's pages or not, tells nothing and keeps nothing aside:
// the file is as it was before the write, its rows all there.
TEST_F(CompanionsOfTheStores, TheJournalOfTheConsolesOwnWriteCutShortIsPlayedBack) {
    for (const int sync : {2, 3}) {
        SCOPED_TRACE(sync == 2 ? "cut before the file was written"
                               : "cut with the file half written");
        ASSERT_NO_FATAL_FAILURE(MakeProfile());
        Close();
        const std::string path = Folder() + "history.db";
        ASSERT_TRUE(CutShort(path,
                             "UPDATE calls SET duration = 77; DELETE FROM calls WHERE id > 10;",
                             sync, Writer::Console));

        ASSERT_NO_FATAL_FAILURE(Open());
        EXPECT_TRUE(told.empty()) << told.front();
        EXPECT_EQ(profile->GetHistoryManager()->GetCalls().size(),
                  size_t{kFirstCalls + kLaterCalls});
        Close();
        EXPECT_FALSE(fs::exists(path + "-journal"));
        EXPECT_TRUE(KeptCompanionsOf(path, "-journal").empty());
        EXPECT_EQ(ReadPlainly(path, "SELECT count(*) FROM calls WHERE duration = 77;"), "0");
        EXPECT_EQ(ReadPlainly(path, "PRAGMA integrity_check;"), "ok");
    }
}

}  // namespace companions_test
