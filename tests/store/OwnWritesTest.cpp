// The console's own writes, from any of its connections to a store, never read as another
// writer's change or as an older copy written over the file, however they cross one another: a
// connection opened while another commits, or a look at the file's header (the history writer's,
// before each of its jobs) while a commit is on the file. Taken for a change, they would stop the
// history's writer, and her calls and messages would no longer be stored.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "StoreTestSupport.h"
#include "store/SQLiteDatabase.h"
#include "store/StoreCompanions.h"

namespace own_writes_test {

// The system's file layer with a hook on the reads and writes of a store's first page (the
// header, where its change counter is), installed as SQLite's default for as long as it lives,
// so that it lies below the stores' file layer. The hook runs once, on the first read or write
// of the kind asked for, right after it reached the disk: the point where another connection's
// work can cross it.
class HeaderHook {
public:
    enum class On { Read, Write };

    HeaderHook() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "halyx-header-hook";
        vfs_.pNext = nullptr;
        vfs_.xOpen = &Open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~HeaderHook() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        hook_ = nullptr;
    }
    HeaderHook(const HeaderHook&) = delete;
    HeaderHook& operator=(const HeaderHook&) = delete;

    void Once(On on, std::function<void()> hook) {
        on_ = on;
        hook_ = std::move(hook);
    }
    bool Ran() const { return !hook_; }

private:
    static void RunOnce(On on, sqlite3_int64 offset) {
        if (hook_ && on == on_ && offset == 0) {
            auto hook = std::move(hook_);
            hook_ = nullptr;
            hook();
        }
    }
    static int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
        const int rc = realMethods_->xRead(file, data, amount, offset);
        RunOnce(On::Read, offset);
        return rc;
    }
    static int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        const int rc = realMethods_->xWrite(file, data, amount, offset);
        RunOnce(On::Write, offset);
        return rc;
    }
    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        const int rc = real_->xOpen(real_, name, file, flags, outFlags);
        if (rc == SQLITE_OK && file->pMethods != nullptr && (flags & SQLITE_OPEN_MAIN_DB) != 0) {
            realMethods_ = file->pMethods;
            methods_ = *file->pMethods;
            methods_.xRead = &Read;
            methods_.xWrite = &Write;
            file->pMethods = &methods_;
        }
        return rc;
    }

    static inline sqlite3_vfs vfs_{};
    static inline sqlite3_vfs* real_ = nullptr;
    static inline const sqlite3_io_methods* realMethods_ = nullptr;
    static inline sqlite3_io_methods methods_{};
    static inline On on_ = On::Read;
    static inline std::function<void()> hook_;
};

struct Crossing {
    const char* what;
    HeaderHook::On on;
    // Whether the crossing itself opens a second connection (whose open reads the header).
    bool opensSecond;
};

void PrintTo(const Crossing& crossing, std::ostream* out) {
    *out << crossing.what;
}

class OwnWrites : public ::testing::TestWithParam<Crossing> {};

TEST_P(OwnWrites, NeverReadAsAnotherWritersChange) {
    const Crossing& crossing = GetParam();
    CapturedLog log;
    TempDir dir;
    const std::string path = dir.path + "/history.db";
    HeaderHook hook;
    SQLiteDatabase writer(path);
    writer.Execute("CREATE TABLE calls (id INTEGER PRIMARY KEY, number TEXT);");
    writer.Execute("INSERT INTO calls (number) VALUES ('0101');");
    const StoreFileKey key = *writer.FileKey();

    std::optional<StoreChange> seenMidway;
    std::unique_ptr<SQLiteDatabase> second;
    if (crossing.opensSecond) {
        // The second connection's open reads the header before the writer's commit and has it
        // noted after: the commit runs in between.
        hook.Once(crossing.on,
                  [&] { writer.Execute("INSERT INTO calls (number) VALUES ('0102');"); });
        second = std::make_unique<SQLiteDatabase>(path);
    } else {
        // The writer's commit has put its header on the disk; the look comes before the
        // commit is over.
        hook.Once(crossing.on, [&] { seenMidway = StoreChangedElsewhere(key); });
        writer.Execute("INSERT INTO calls (number) VALUES ('0102');");
        second = std::make_unique<SQLiteDatabase>(path);
    }
    ASSERT_TRUE(hook.Ran());
    if (seenMidway) {
        EXPECT_FALSE(seenMidway->changed);
        EXPECT_FALSE(seenMidway->wentBack);
    }

    // Both connections go on reading and writing; the file stays the one they know.
    second->Execute("SELECT count(*) FROM calls;");
    writer.Execute("INSERT INTO calls (number) VALUES ('0103');");
    second->Execute("INSERT INTO calls (number) VALUES ('0104');");
    writer.LookAtItsFile();
    const StoreChange change = StoreChangedElsewhere(key);
    EXPECT_FALSE(change.changed);
    EXPECT_FALSE(change.wentBack);
    EXPECT_EQ(FileFate::Same, writer.Fate());
    EXPECT_EQ(FileFate::Same, second->Fate());
    const std::string text = log.Text();
    EXPECT_EQ(std::string::npos, text.find("older copy")) << text;
    EXPECT_EQ(std::string::npos, text.find("Another writer")) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Crossings, OwnWrites,
    ::testing::Values(Crossing{"a connection opens while another of the process commits",
                               HeaderHook::On::Read, true},
                      Crossing{
                          "the header is looked at while a commit of the process is on the file",
                          HeaderHook::On::Write, false}),
    [](const ::testing::TestParamInfo<Crossing>& info) {
        return info.param.opensSecond ? std::string("OpenCrossesACommit")
                                      : std::string("LookCrossesACommit");
    });

// A copy written over the file in place, from outside the process, is still told, however the
// process's own connections cross one another.
TEST(OwnWritesBeside, AnOlderCopyWrittenOverTheFileIsStillTold) {
    CapturedLog log;
    TempDir dir;
    const std::string path = dir.path + "/history.db";
    SQLiteDatabase writer(path);
    writer.Execute("CREATE TABLE calls (id INTEGER PRIMARY KEY, number TEXT);");
    const std::string older = ReadWholeFile(path);
    writer.Execute("INSERT INTO calls (number) VALUES ('0101');");
    SQLiteDatabase second(path);
    second.Execute("SELECT count(*) FROM calls;");
    { std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << older; }
    const StoreChange change = StoreChangedElsewhere(*writer.FileKey());
    EXPECT_TRUE(change.changed);
    EXPECT_TRUE(change.wentBack);
    second.LookAtItsFile();
    EXPECT_EQ(FileFate::ChangedElsewhere, writer.Fate());
}

}  // namespace own_writes_test
