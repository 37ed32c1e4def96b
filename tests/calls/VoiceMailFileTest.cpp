#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "calls/VoiceMailFile.h"
#include "support/TempDir.h"

namespace {

class VoiceMailFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz_) {
            setenv("TZ", savedTz_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(VoiceMailFileTest, NamesByTimeIdAndKind) {
    struct Row {
        uint32_t flags;
        const char* expected;
    };
    const Row rows[] = {
        {kVoiceMailVoice, "/vm/05-Mar-2024_14-07-09_mail42.wav"},
        {kVoiceMailFax, "/vm/05-Mar-2024_14-07-09_mail42.tif"},
        {kVoiceMailFax | kVoiceMailVoice, "/vm/05-Mar-2024_14-07-09_mail42.tif"},
        {0, "/vm/05-Mar-2024_14-07-09_mail42."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        std::string path;
        ASSERT_TRUE(BuildVoiceMailFilePath("/vm", 42, 1709647629, row.flags, path));
        EXPECT_EQ(path, row.expected);
    }
}

TEST_F(VoiceMailFileTest, RefusesWhatCannotBeNamed) {
    std::string path;
    EXPECT_FALSE(BuildVoiceMailFilePath("", 1, 0, 1, path));
    EXPECT_FALSE(BuildVoiceMailFilePath("/vm", 1, INT64_MAX, 1, path));
}

// The files of the rows' messages are found by one listing of the folder: exactly the files
// named as the messages' own, not another message's under the same id or at the same time, not a
// folder or a stray name, and none for messages without one.
TEST_F(VoiceMailFileTest, FindsTheFilesOfTheMessagesInOneListing) {
    constexpr int64_t kStart = 1709647629;
    struct Listed {
        int64_t id;
        int64_t start;
        int32_t type;
    };
    std::vector<std::unique_ptr<VoiceMailRow>> rows;
    for (const Listed& listed :
         {Listed{42, kStart, kVoiceMailVoice}, Listed{43, kStart, kVoiceMailFax},
          Listed{44, kStart, kVoiceMailVoice}, Listed{-5, kStart + 1, kVoiceMailVoice},
          // Listed twice under one id: the one whose time names the file.
          Listed{46, kStart, kVoiceMailVoice}, Listed{46, kStart + 60, kVoiceMailVoice}}) {
        rows.push_back(std::make_unique<VoiceMailRow>());
        rows.back()->message.id = listed.id;
        rows.back()->message.startTime = listed.start;
        rows.back()->message.type = listed.type;
    }
    TempDir folder;
    const auto file = [&](const std::string& name) {
        std::ofstream(folder.path + "/" + name) << "x";
        return folder.path + "/" + name;
    };
    std::vector<std::string> expected = {
        file("05-Mar-2024_14-07-09_mail42.wav"), file("05-Mar-2024_14-07-09_mail43.tif"),
        file("05-Mar-2024_14-07-10_mail-5.wav"), file("05-Mar-2024_14-08-09_mail46.wav")};
    // Another message's file under a listed id, a listed message's name as another kind, one of
    // another time, a folder named as a message's file, and names that are no message's.
    file("05-Mar-2024_14-07-09_mail99.wav");
    file("05-Mar-2024_14-07-09_mail44.tif");
    file("06-Mar-2024_14-07-09_mail44.wav");
    std::filesystem::create_directory(folder.path + "/05-Mar-2024_14-07-09_mail46.wav");
    for (const char* stray : {"mail42.wav", "_mail.wav", "x_mail42", "x_mail4x2.wav", "notes"}) {
        file(stray);
    }
    std::vector<std::string> found = VoiceMailFilesIn(folder.path, rows);
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(VoiceMailFilesIn(folder.path, {}).empty());
    EXPECT_TRUE(VoiceMailFilesIn(folder.path + "/missing", rows).empty());
}

TEST(PlainFileNameTest, NamesThatWouldLeaveTheFolderAreRefused) {
    EXPECT_TRUE(IsPlainFileName("Halyx_us_ring_back.wav"));
    for (const char* name : {"", ".", "..", "../x.wav", "a/b", "a\\b", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsPlainFileName(name));
    }
    EXPECT_FALSE(IsPlainFileName(std::string("a\0b", 3)));
}

}  // namespace

// The ring-back sound lies beside the program in a build tree and in the data folder of an
// installed one.
TEST(MediaFolderTest, FoundBesideTheProgramOrInTheInstalledDataFolder) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("halyx-media-" + std::to_string(::getpid()));
    struct Row {
        const char* made;  // the folder that exists, below the root
        const char* program;
        const char* expected;
    } rows[] = {
        {"build/Media", "build/halyx", "build/Media/"},
        {"usr/share/halyx/Media", "usr/bin/halyx", "usr/share/halyx/Media/"},
        // Both: the folder beside the program wins.
        {"usr/bin/Media", "usr/bin/halyx", "usr/bin/Media/"},
        // Neither: the folder beside the program, whose absence the upload then logs.
        {"usr/bin", "usr/bin/halyx", "usr/bin/Media/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.made);
        fs::remove_all(root);
        fs::create_directories(root / row.made);
        fs::create_directories(root / "usr/share/halyx/Media");
        if (std::string(row.made) == "usr/bin") {
            fs::remove_all(root / "usr/share");
        }
        EXPECT_EQ(MediaFolderOf((root / row.program).string()), (root / row.expected).string());
    }
    fs::remove_all(root);
}
