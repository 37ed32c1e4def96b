/*
 * Checks that FileOpener hands a path to an external opener as exactly one argument, whatever
 * characters it holds. The opener is the test-data script named by kStandIn. The test expects it
 * to write what it received into the file named by the environment variable set below, and
 * ReadRecord splits that file back into fields. Several paths would create the marker file if a
 * shell ran them, so the marker must never appear. A second test checks the errno values that
 * failures report.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Support.h"
#include "platform/FileOpener.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::string kStandIn = std::string(HALYX_TEST_DATA) + "/opener-records-arguments.sh";

// The record is split at NUL bytes; any text after the last NUL is dropped, since only a NUL ends
// a field.
std::vector<std::string> ReadRecord(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    std::string field;
    for (char c : all) {
        if (c == '\0') {
            fields.push_back(std::exchange(field, {}));
        } else {
            field += c;
        }
    }
    return fields;
}

}  // namespace

TEST(FileOpenerTest, ThePathReachesTheOpenerAsOneArgumentAndIsNeverRunAsCommand) {
    TempDir dir;
    const std::string record = dir.path + "/record";
    const std::string marker = dir.path + "/shell-ran";
    ASSERT_EQ(setenv("HALYX_OPENER_RECORD", record.c_str(), 1), 0);

    struct Case {
        std::string path;
        std::string argument;  // what the opener must receive
    };
    // Every path must arrive unchanged except one that starts with a dash, which must arrive with
    // ./ in front of it.
    const Case cases[] = {
        {"/home/op/VoiceMailFiles/12-Mar-2024_10-00-00_mail7.tif",
         "/home/op/VoiceMailFiles/12-Mar-2024_10-00-00_mail7.tif"},
        {"/tmp/two words/and  more.tif", "/tmp/two words/and  more.tif"},
        {"/tmp/a'b\"c`touch " + marker + "`.tif", "/tmp/a'b\"c`touch " + marker + "`.tif"},
        {"/tmp/$(touch " + marker + ");x|y&z>w.tif", "/tmp/$(touch " + marker + ");x|y&z>w.tif"},
        {"/tmp/line\nbreak\ttab.tif", "/tmp/line\nbreak\ttab.tif"},
        {"/tmp/d\xc3\xa9j\xc3\xa0 vu.tif", "/tmp/d\xc3\xa9j\xc3\xa0 vu.tif"},
        // Would read as an option of the opener.
        {"--help", "./--help"},
    };
    FileOpener opener(kStandIn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The previous record is removed so the wait below can only see the one written for this
        // path.
        fs::remove(record);
        ASSERT_TRUE(opener.Open(c.path)) << opener.LastError();
        EXPECT_EQ(opener.LastError(), 0);
        // Open returns without waiting for the opener, so the record can appear some time later.
        ASSERT_TRUE(WaitFor([&] { return fs::exists(record); }));
        EXPECT_EQ(ReadRecord(record), (std::vector<std::string>{"1", c.argument}));
    }
    // CollectEnded is polled until it returns 0, so no opener is left running when the marker is
    // checked.
    ASSERT_TRUE(WaitFor([&] { return opener.CollectEnded() == 0; }));
    EXPECT_FALSE(fs::exists(marker)) << "a path was handed to a shell";
    unsetenv("HALYX_OPENER_RECORD");
}

TEST(FileOpenerTest, FailuresCarryTheSystemErrorCode) {
    // A missing opener makes Open fail at once with ENOENT.
    FileOpener missing("/nonexistent/halyx-opener");
    EXPECT_FALSE(missing.Open("/tmp/x.tif"));
    EXPECT_EQ(missing.LastError(), ENOENT);

    FileOpener opener(kStandIn);
    // An empty path and a path with a NUL byte inside are both refused with EINVAL.
    EXPECT_FALSE(opener.Open(""));
    EXPECT_EQ(opener.LastError(), EINVAL);
    EXPECT_FALSE(opener.Open(std::string("/tmp/a.tif\0/etc/passwd", 21)));
    EXPECT_EQ(opener.LastError(), EINVAL);
}
