#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/Event.h"
#include "base/FileUtility.h"
#include "base/LogStream.h"
#include "base/MultiSectionQvinistore.h"
#include "base/StringUtils.h"
#include "base/Thread.h"
#include "base/ThreadMutex.h"
#include "base/Utility.h"
#include "support/TempDir.h"
#include "support/TextCount.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> AllTokens(std::string text, char delimiter) {
    std::vector<std::string> tokens;
    std::string token;
    while (StringUtils::CutNextToken(text, token, delimiter)) {
        tokens.push_back(token);
    }
    return tokens;
}

}  // namespace

TEST(StringUtilsTest, CutNextTokenYieldsEveryPieceIncludingTheLast) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a:b:c", {"a", "b", "c"}},
        {"a::b", {"a", "", "b"}},
        {"a:b:", {"a", "b"}},
        {":a", {"", "a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AllTokens(c.text, ':'), c.tokens);
    }
}

TEST(StringUtilsTest, IsNumericHonoursItsOptions) {
    struct Case {
        const char* text;
        bool sign;
        bool point;
        bool numeric;
    };
    const Case cases[] = {
        {"0123", false, false, true}, {"", false, false, false},  {"12a", false, false, false},
        {"-12", false, false, false}, {"-12", true, false, true}, {"-", true, false, false},
        {"1.5", false, false, false}, {"1.5", false, true, true}, {"1.5.2", false, true, false},
        {" 1", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringUtils::IsNumeric(c.text, c.sign, c.point), c.numeric);
    }
}

TEST(StringUtilsTest, TrimmedCutsOnlyTheNamedBlanksAtEitherEnd) {
    struct Case {
        const char* text;
        const char* blanks;
        const char* trimmed;
    } cases[] = {
        {" \t 201 Ann\t ", " \t", "201 Ann"},
        {"\t\t", " \t", ""},
        {"", " \t", ""},
        {"plain", " \t", "plain"},
        {" 201\r\n", " \t", "201\r\n"},  // the default keeps line ends
        {" 201\r\n", " \t\r\n", "201"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringUtils::Trimmed(c.text, c.blanks), c.trimmed);
    }
    EXPECT_EQ(StringUtils::Trimmed("  a b  "), "a b");
}

// A text of the string tables takes its values in its blanks, "%s" or "%d", in turn; only the
// text's own blanks are filled, never a "%" that a value brings.
TEST(StringUtilsTest, FillBlanksFillsEachBlankOfTheTextInTurn) {
    struct Case {
        const char* name;
        const char* text;
        std::initializer_list<std::string> values;
        const char* filled;
    } cases[] = {
        {"no blank", "Disconnected", {"201"}, "Disconnected"},
        {"one of each kind", "%d new messages from %s", {"3", "Ann"}, "3 new messages from Ann"},
        {"two blanks",
         "From: %s\nTime: %s",
         {"Ann 201", "10:00:00"},
         "From: Ann 201\nTime: 10:00:00"},
        {"a blank without a value stays", "%s/%s days", {"1"}, "1/%s days"},
        {"no values", "%s is no longer on a call.", {}, "%s is no longer on a call."},
        {"a value with blanks of its own",
         "%s is no longer on a call. (%s)",
         {"100%s %d", "x"},
         "100%s %d is no longer on a call. (x)"},
        {"a value with a percent", "Charge: %s", {"50%"}, "Charge: 50%"},
        {"a percent sign of the text", "%% done, %s left", {"3"}, "% done, 3 left"},
        {"an escaped blank", "%%s takes %s", {"201"}, "%s takes 201"},
        {"a lone percent", "100% of %s", {"calls"}, "100% of calls"},
        {"a percent at the end", "%s at 100%", {"Load"}, "Load at 100%"},
        {"other conversions stay", "%i %u %s", {"a"}, "%i %u a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringUtils::FillBlanks(c.text, c.values), c.filled);
    }
}

// A view into a string that ends with the statement cannot be asked for: it would dangle.
template <typename Text>
concept TrimmedViewOf = requires(Text&& text) {
    StringUtils::Trimmed(std::forward<Text>(text));
};
static_assert(!TrimmedViewOf<std::string>);
static_assert(TrimmedViewOf<std::string&>);
static_assert(TrimmedViewOf<const std::string&>);
static_assert(TrimmedViewOf<std::string_view>);
static_assert(TrimmedViewOf<const char*>);

// Names and values longer than a short string holds live on the heap while they are trimmed: what
// the reader keeps is its own copy of the trimmed text, whatever the padding and the quotes.
TEST(MultiSectionQvinistore, KeepsTrimmedCopiesOfLongPaddedNamesAndValues) {
    for (const bool keepQuotes : {false, true}) {
        SCOPED_TRACE(keepQuotes);
        MultiSectionQvinistore store(HALYX_TEST_DATA
                                     "/sections_with_long_padded_names_and_values.cfg",
                                     false, keepQuotes, true);
        ASSERT_EQ(store.SectionCount(), 2u);
        ASSERT_TRUE(store.GotoNextSection());
        EXPECT_EQ(store.GetSectionName(), "presence status of the operator");
        EXPECT_EQ(store.GetSectionEntry("status name of the entry"),
                  "Out to lunch until two o clock");
        EXPECT_EQ(store.GetSectionEntry("quoted note of the operator"),
                  keepQuotes ? "\"  Back soon, call the front desk  \""
                             : "  Back soon, call the front desk  ");
        ASSERT_TRUE(store.GotoNextSection());
        EXPECT_EQ(store.GetSectionName(), "second section with a long name");
        EXPECT_EQ(store.GetSectionEntry("status name of the entry"),
                  "In a meeting with the whole sales team");
    }
}

TEST(UtilityTest, UniqueNumbersDoNotRepeatAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kEach = 10000;
    std::vector<std::vector<uint64_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                drawn[t].push_back(Utility::GenerateUniqueNumber());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<uint64_t> all;
    for (const auto& list : drawn) {
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_LT(*all.rbegin(), 0x8000000000000000ull);
}

TEST(ThreadTest, WaitReportsEndOrTimeOut) {
    auto release = Event::Create(true);
    auto thread = Thread::BeginThread([release] {
        release->Wait(Event::kInfinite);
        return 7u;
    });
    EXPECT_EQ(Thread::WaitForThread(thread.get(), 20), 1);
    release->Set();
    EXPECT_EQ(Thread::WaitForThread(thread.get(), 5000), 0);
    EXPECT_EQ(thread->ExitCode(), 7u);
}

TEST(ThreadTest, ProcedureFormPassesItsArgument) {
    std::atomic<int> value{0};
    auto thread = Thread::BeginThread(
        [](void* arg) -> unsigned {
            static_cast<std::atomic<int>*>(arg)->store(42);
            return 0;
        },
        &value, 0);
    ASSERT_EQ(Thread::WaitForThread(thread.get(), 5000), 0);
    EXPECT_EQ(value.load(), 42);
}

TEST(ThreadMutexTest, IsReentrantForTheHolder) {
    ThreadMutex mutex;
    mutex.Lock();
    mutex.Lock();
    std::atomic<bool> otherGotIt{false};
    std::thread other([&] { otherGotIt = mutex.TryLock(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    mutex.Unlock();
    mutex.Unlock();
    std::thread again([&] {
        otherGotIt = mutex.TryLock();
        if (otherGotIt) {
            mutex.Unlock();
        }
    });
    again.join();
    EXPECT_TRUE(otherGotIt);
}

TEST(EventTest, ManualAndAutoReset) {
    auto manual = Event::Create(true);
    EXPECT_FALSE(manual->Wait(0));
    manual->Set();
    EXPECT_TRUE(manual->Wait(0));
    EXPECT_TRUE(manual->Wait(0));
    manual->Reset();
    EXPECT_FALSE(manual->Wait(0));

    auto automatic = Event::Create(false, true);
    EXPECT_TRUE(automatic->Wait(0));
    EXPECT_FALSE(automatic->Wait(0));
}

TEST(EventTest, LateSignalAfterWaiterLeftIsHarmless) {
    std::promise<void> waiterLeft;
    std::thread late;
    {
        auto event = Event::Create(true);
        EXPECT_FALSE(event->Wait(1));
        late = std::thread([event, left = waiterLeft.get_future()]() mutable {
            // The signal comes only once the waiter has gone and dropped its reference.
            left.wait();
            event->Set();
        });
    }
    waiterLeft.set_value();
    late.join();
}

TEST(FileUtilityTest, CreateCheckAndRemove) {
    TempDir dir;
    std::string nested = dir.path + "/a/b/c";
    EXPECT_FALSE(FileUtility::IsDirExist(nested));
    EXPECT_EQ(FileUtility::CreateDir(nested), 0);
    EXPECT_TRUE(FileUtility::IsDirExist(nested));
    EXPECT_EQ(fs::status(nested).permissions() & fs::perms::all, fs::perms::owner_all);
    std::string file = nested + "/f.txt";
    std::ofstream(file) << "x";
    EXPECT_TRUE(FileUtility::IsFileExist(file));
    EXPECT_FALSE(FileUtility::IsFileExist(nested));
    EXPECT_FALSE(FileUtility::IsDirExist(file));
    EXPECT_EQ(FileUtility::RemoveDirOrFile(dir.path + "/a"), 0);
    EXPECT_FALSE(FileUtility::IsDirExist(dir.path + "/a"));
    EXPECT_EQ(FileUtility::RemoveDirOrFile(dir.path + "/missing"), 0);
    EXPECT_NE(FileUtility::CreateDir(""), 0);
}

namespace {

// Only a hung log reaches it.
constexpr std::chrono::seconds kLogBound{30};

}  // namespace

TEST(LogStreamTest, WritesLevelsAndRotatesAtTheLimit) {
    TempDir dir;
    std::string path = dir.path + "/Logs/halyx.log";
    {
        LogStream log(path, true, false, 64, 1, 2048, false);
        log.TRACE(3, "%s %d\n", "first", 1);
        log.TRACE(4, "too verbose\n");
        ASSERT_TRUE(log.Drain(kLogBound));
        EXPECT_TRUE(log.IsOpen());
        std::ifstream in(path);
        std::string content((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(content, "first 1\n");
        for (int i = 0; i < 10; ++i) {
            log.TRACE(3, "line number %02d\n", i);
        }
    }
    EXPECT_TRUE(fs::exists(path + ".1"));
    EXPECT_FALSE(fs::exists(path + ".2"));
    EXPECT_LE(fs::file_size(path), 64u);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

namespace {

// A log file on a disk with this much room left: the stand-in for write(2) takes bytes while the
// room lasts, then fails as a full disk does. Room can be made again.
struct DiskWithRoom {
    size_t room = 0;
    LogStream::FileWriter Writer() {
        return [this](int fd, const char* data, size_t size) -> ssize_t {
            if (room == 0) {
                errno = ENOSPC;
                return -1;
            }
            const size_t taken = std::min(size, room);
            room -= taken;
            return ::write(fd, data, taken);
        };
    }
};

std::string LogFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST(LogStreamTest, AFullDiskIsToldOnceAndItsLinesGoToStandardErrorUntilThereIsRoom) {
    TempDir dir;
    const std::string path = dir.path + "/halyx.log";
    LogStream log(path, false, false, 0, 0, 2048, false);
    DiskWithRoom disk;
    disk.room = std::string("first line\n[CM] OnPresenceCha").size();
    log.SetFileWriter(disk.Writer());
    std::string err;
    log.SetErrorOutput([&err](const std::string& text) { err += text; });

    log.TRACE(3, "first line\n");
    log.TRACE(3, "[CM] OnPresenceChanged: %s\n", "201");
    log.TRACE(3, "[CM] Disconnected: cause %d\n", 3);
    ASSERT_TRUE(log.Drain(kLogBound));
    EXPECT_EQ("first line\n[CM] OnPresenceCha", LogFileText(path));
    // Told once, with the file and why; the lines the file did not take are not lost.
    EXPECT_EQ(1u, CountOccurrences(err, path)) << err;
    EXPECT_NE(std::string::npos, err.find("No space left on device")) << err;
    EXPECT_NE(std::string::npos, err.find("[CM] OnPresenceChanged: 201\n")) << err;
    EXPECT_NE(std::string::npos, err.find("[CM] Disconnected: cause 3\n")) << err;
    EXPECT_EQ(std::string::npos, err.find("first line")) << err;

    // Room again: the cut line is ended first, and the file goes on with whole lines.
    disk.room = 1000;
    err.clear();
    log.TRACE(3, "[CM] Connected\n");
    ASSERT_TRUE(log.Drain(kLogBound));
    EXPECT_EQ("first line\n[CM] OnPresenceChanged: 201\n[CM] Connected\n", LogFileText(path));
    EXPECT_EQ("", err);

    // Full once more: the lines go to standard error again, without a second notice.
    disk.room = 0;
    log.TRACE(3, "[CM] OnPresenceChanged: %s\n", "202");
    ASSERT_TRUE(log.Drain(kLogBound));
    EXPECT_EQ("[CM] OnPresenceChanged: 202\n", err);
}

TEST(LogStreamTest, ShortCountsAndInterruptionsStillWriteWholeLines) {
    struct Row {
        const char* what;
        std::function<ssize_t(int, const char*, size_t)> writer;
    };
    int calls = 0;
    const Row rows[] = {
        {"five bytes a call",
         [](int fd, const char* data, size_t size) {
             return ::write(fd, data, std::min<size_t>(size, 5));
         }},
        {"every other call interrupted",
         [&calls](int fd, const char* data, size_t size) -> ssize_t {
             if (++calls % 2 == 1) {
                 errno = EINTR;
                 return -1;
             }
             return ::write(fd, data, std::min<size_t>(size, 7));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const std::string path = dir.path + "/halyx.log";
        LogStream log(path, false, false, 0, 0, 2048, false);
        log.SetFileWriter(row.writer);
        std::string err;
        log.SetErrorOutput([&err](const std::string& text) { err += text; });
        log.TRACE(3, "[CM] OnPresenceChanged: %s\n", "201");
        log.TRACE(3, "[MAIN] Saving Configuration\n");
        ASSERT_TRUE(log.Drain(kLogBound));
        EXPECT_EQ("[CM] OnPresenceChanged: 201\n[MAIN] Saving Configuration\n", LogFileText(path));
        EXPECT_EQ("", err);
    }
}

TEST(LogStreamTest, ALogThatCannotBeOpenedIsToldOnceAndItsLinesGoToStandardError) {
    TempDir dir;
    // A read-only profile, or one where "Logs" is no folder: the file cannot be made.
    std::ofstream(dir.path + "/Logs") << "in the way";
    const std::string path = dir.path + "/Logs/halyx.log";
    LogStream log(path, true, false, 2097152, 1, 2048, false);
    std::string err;
    log.SetErrorOutput([&err](const std::string& text) { err += text; });
    log.TRACE(3, "Running on %s\n", "Debian");
    log.TRACE(3, "Application in use\n");
    ASSERT_TRUE(log.Drain(kLogBound));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(1u, CountOccurrences(err, path)) << err;
    EXPECT_NE(std::string::npos, err.find("Not a directory")) << err;
    EXPECT_NE(std::string::npos, err.find("Running on Debian\n")) << err;
    EXPECT_NE(std::string::npos, err.find("Application in use\n")) << err;
}

TEST(LogStreamTest, ConcurrentLinesNeverInterleave) {
    TempDir dir;
    std::string path = dir.path + "/log.txt";
    {
        LogStream log(path, false, false, 0, 0, 64, false);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 500; ++i) {
                    log.TRACE(3, "thread %d says a rather long line number %04d\n", t, i);
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
    }
    std::ifstream in(path);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_EQ(line.rfind("thread ", 0), 0u) << line;
        EXPECT_EQ(line.size(), std::string("thread 0 says a rather long line number 0000").size());
    }
    EXPECT_EQ(lines, 2000);
}

namespace {

// A disk the test holds: while held, each write of the log waits until the test lets it go (or
// for a minute, which only a log that waits for itself reaches). Shared with the log's thread,
// which may outlive the stream.
class HeldLogDisk {
public:
    HeldLogDisk() : state_(std::make_shared<State>()) {}

    LogStream::FileWriter Writer() const {
        return [state = state_](int fd, const char* data, size_t size) -> ssize_t {
            std::unique_lock<std::mutex> lock(state->mutex);
            ++state->held;
            state->changed.notify_all();
            state->changed.wait_for(lock, std::chrono::minutes(1), [&] { return !state->holding; });
            --state->held;
            const ssize_t written = ::write(fd, data, size);
            ++state->writes;
            state->changed.notify_all();
            return written;
        };
    }
    void Hold() { Set(true); }
    void Release() { Set(false); }
    // A write waits now.
    bool WaitHeld() {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->changed.wait_for(lock, kLogBound, [&] { return state_->held > 0; });
    }
    // That many writes have ended.
    bool WaitWrites(int writes) {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->changed.wait_for(lock, kLogBound, [&] { return state_->writes >= writes; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        int held = 0;
        int writes = 0;
    };
    void Set(bool holding) {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->holding = holding;
        state_->changed.notify_all();
    }
    std::shared_ptr<State> state_;
};

// A log of its own at path whose writes go to the held disk.
std::unique_ptr<LogStream> LogOn(const std::string& path, const HeldLogDisk& disk) {
    auto log = std::make_unique<LogStream>(path, false, false, 0, 0, 2048, false);
    log->SetFileWriter(disk.Writer());
    return log;
}

std::vector<std::string> LogFileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A log whose disk holds its writes from its first line on.
class LogOnAHeldDisk : public ::testing::Test {
protected:
    void SetUp() override {
        log = LogOn(path, disk);
        disk.Hold();
    }
    // The first line, which the disk holds in its write.
    void FirstLineHeld(const char* line) {
        log->TRACE(3, "%s\n", line);
        ASSERT_TRUE(disk.WaitHeld());
    }

    TempDir dir;
    const std::string path = dir.path + "/halyx.log";
    HeldLogDisk disk;
    std::unique_ptr<LogStream> log;
};

}  // namespace

// A disk that holds the log's write (a network home folder that stopped answering) holds nobody
// who logs: the lines wait in the log's queue, and reach the file in order once it answers.
TEST_F(LogOnAHeldDisk, ADiskThatHoldsItsWritesHoldsNobodyWhoLogs) {
    FirstLineHeld("[MAIN] Exit");
    for (int i = 0; i < 200; ++i) {
        log->TRACE(3, "[CM] line %03d while the disk holds\n", i);
    }
    // Here while the disk still holds the first line: nothing above waited for it.
    EXPECT_FALSE(log->Drain(std::chrono::milliseconds(0)));

    disk.Release();
    ASSERT_TRUE(log->Drain(kLogBound));
    const std::vector<std::string> lines = LogFileLines(path);
    ASSERT_EQ(lines.size(), 201u);
    EXPECT_EQ(lines.front(), "[MAIN] Exit");
    for (int i = 0; i < 200; ++i) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "[CM] line %03d while the disk holds", i);
        EXPECT_EQ(lines[static_cast<size_t>(i) + 1], expected);
    }
}

// More than the queue holds while the disk does not answer: the newest lines go, the callers
// never wait, and the file says how many went where they went.
TEST_F(LogOnAHeldDisk, AQueueTheDiskCannotEmptyDropsTheNewestLinesAndSaysHowMany) {
    FirstLineHeld("first");
    const std::string large(LogStream::kQueueBytes / 4 - 1000, 'x');
    for (int i = 0; i < 5; ++i) {
        log->TRACE(3, "%d%s\n", i, large.c_str());
    }
    // Room again in the queue, but the lines before it were lost: this one goes too, so that
    // the note stands where the lines went.
    log->TRACE(3, "after\n");

    disk.Release();
    ASSERT_TRUE(log->Drain(kLogBound));
    const std::vector<std::string> lines = LogFileLines(path);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "first");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[static_cast<size_t>(i) + 1], std::to_string(i) + large);
    }
    EXPECT_EQ(lines[5],
              "[LOG] 2 lines were not written: the disk did not take the log as fast as it came");
}

// The end's last lines: written when the disk answers while the end waits for it; told on
// standard error when it does not answer within the end's bound, so that the end neither hangs
// nor loses them.
TEST(LogStreamTest, TheEndWritesItsLastLinesWhenTheDiskAnswersAndTellsThemWhenItDoesNot) {
    struct Row {
        const char* name;
        bool answers;
    };
    for (const Row row : {Row{"the disk answers", true}, Row{"the disk does not answer", false}}) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.path + "/halyx.log";
        HeldLogDisk disk;
        auto log = LogOn(path, disk);
        if (!row.answers) {
            log->SetEndBound(std::chrono::milliseconds(0));
        }
        disk.Hold();
        log->TRACE(3, "[MAIN] Exit\n");
        ASSERT_TRUE(disk.WaitHeld());
        log->TRACE(3, "Saving Configuration\n");
        log->TRACE(3, "There is no pending update\n");
        testing::internal::CaptureStderr();
        if (row.answers) {
            std::thread end([&log] { log.reset(); });
            disk.Release();
            end.join();
        } else {
            log.reset();
            disk.Release();
        }
        const std::string told = testing::internal::GetCapturedStderr();
        // The held line, at least, reaches the file once the disk answers.
        ASSERT_TRUE(disk.WaitWrites(1));
        if (row.answers) {
            EXPECT_EQ(LogFileLines(path),
                      (std::vector<std::string>{"[MAIN] Exit", "Saving Configuration",
                                                "There is no pending update"}));
            EXPECT_EQ(told, "");
        } else {
            EXPECT_NE(told.find("The log file " + path + " did not take its last lines"),
                      std::string::npos)
                << told;
            EXPECT_NE(told.find("Saving Configuration\nThere is no pending update\n"),
                      std::string::npos)
                << told;
        }
    }
}

// A process forked while its log's thread works (a test's child, a crash test's victim) writes its
// own lines into the log itself, and is never left waiting for a lock that thread held when it
// was forked: each child, forked while another thread logs without pause, logs and ends, its line
// in the file beside the parent's.
TEST(LogStreamTest, AForkedChildWritesItsOwnLinesWhileTheParentsThreadLogs) {
    TempDir dir;
    const std::string path = dir.path + "/halyx.log";
    LogStream log(path, true, false, 0, 0, 2048, false);
    log.TRACE(3, "[MAIN] before the children\n");
    ASSERT_TRUE(log.Drain(std::chrono::seconds(30)));
    std::atomic<bool> busy{true};
    std::thread chatter([&] {
        while (busy) {
            log.TRACE(3, "[CM] chatter\n");
        }
    });
    constexpr int kChildren = 20;
    int ended = 0;
    for (int n = 0; n < kChildren; ++n) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A child that waits for the lock is ended by the alarm, and fails the test.
            ::alarm(20);
            log.TRACE(3, "[CHILD] line %d\n", n);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            ++ended;
        }
    }
    busy = false;
    chatter.join();
    log.TRACE(3, "[MAIN] after the children\n");
    ASSERT_TRUE(log.Drain(std::chrono::seconds(30)));
    EXPECT_EQ(ended, kChildren) << "a child waited for the log's lock";
    std::set<std::string> children;
    bool parentAfter = false;
    for (const std::string& line : LogFileLines(path)) {
        if (line.rfind("[CHILD] ", 0) == 0) {
            children.insert(line);
        }
        parentAfter = parentAfter || line == "[MAIN] after the children";
    }
    EXPECT_EQ(children.size(), static_cast<size_t>(kChildren));
    EXPECT_TRUE(parentAfter);
}
