// A file that cannot be read is moved beside itself, never over anything, and a database's
// journal goes with it: left behind, it would be played into the new file that takes the name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/SetAsideFile.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Binary mode writes the text as is, replacing any file at the path; the stream closes at the end
// of the statement, so the file is complete before it is moved.
void WriteSetAsideProbe(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string SetAsideProbeText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SetAsideFile, TheFileAndItsCompanionsMoveTogetherUnderANameWithTheTime) {
    struct Row {
        const char* name;
        std::vector<std::string> present;  // companions beside it
        const char* keptStem;              // the kept name up to the time
        const char* keptExtension;         // and after it
    };
    // For example history.db is kept as history.unreadable-<time>.db: the marker goes before the
    // last extension, and a name without one gets it at the end, as the last row shows.
    const Row rows[] = {
        {"config.db", {}, "config.unreadable-", ".db"},
        {"history.db", {"-journal"}, "history.unreadable-", ".db"},
        {"history.db", {"-wal", "-shm"}, "history.unreadable-", ".db"},
        {"Halyx Console.ini", {}, "Halyx Console.unreadable-", ".ini"},
        {"noextension", {}, "noextension.unreadable-", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.path + "/" + row.name;
        WriteSetAsideProbe(path, "damaged");
        for (const std::string& suffix : row.present) {
            WriteSetAsideProbe(path + suffix, "companion" + suffix);
        }
        // Every row names all three suffixes, so companions that are absent are simply left out of
        // the move rather than failing it.
        const SetAsideOutcome outcome =
            SetAsideFile(path, "file is not a database", {"-journal", "-wal", "-shm"});
        ASSERT_TRUE(outcome.Moved()) << outcome.error;
        const std::string kept = outcome.keptAs;
        // rfind from position 0 checks that the kept name starts with the same folder and stem, so
        // the file stays beside where it was.
        EXPECT_EQ(kept.rfind(dir.path + "/" + row.keptStem, 0), 0u) << kept;
        EXPECT_EQ(kept.substr(kept.size() - std::string(row.keptExtension).size()),
                  row.keptExtension);
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(SetAsideProbeText(kept), "damaged");
        // No suffix may remain at the old name; each appears beside the kept name exactly when it
        // was created beside the original.
        for (const std::string suffix : {"-journal", "-wal", "-shm"}) {
            const bool present =
                std::find(row.present.begin(), row.present.end(), suffix) != row.present.end();
            EXPECT_FALSE(fs::exists(path + suffix)) << suffix;
            EXPECT_EQ(fs::exists(kept + suffix), present) << suffix;
            if (present) {
                EXPECT_EQ(SetAsideProbeText(kept + suffix), "companion" + suffix);
            }
        }
        // The notice names the file, why, and where it went.
        const std::string notice = outcome.Notice();
        EXPECT_NE(notice.find(path), std::string::npos) << notice;
        EXPECT_NE(notice.find(kept), std::string::npos) << notice;
        EXPECT_NE(notice.find("file is not a database"), std::string::npos) << notice;
    }
}

TEST(SetAsideFile, AFileThatCannotBeMovedStaysAndTheNoticeSaysWhy) {
    TempDir dir;
    // The folder "gone" is never created, so the move cannot happen; the outcome must carry an
    // error, and the notice must name both the path and that error.
    const std::string path = dir.path + "/gone/config.db";
    // No companion suffixes are given here, so only the file itself is tried.
    const SetAsideOutcome outcome = SetAsideFile(path, "file is not a database");
    EXPECT_FALSE(outcome.Moved());
    EXPECT_FALSE(outcome.error.empty());
    const std::string notice = outcome.Notice();
    EXPECT_NE(notice.find(path), std::string::npos) << notice;
    EXPECT_NE(notice.find(outcome.error), std::string::npos) << notice;
}

}  // namespace
