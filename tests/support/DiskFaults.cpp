/*
 * Runs the current gtest test again in a child of the same executable, with the fault shim added
 * to LD_PRELOAD and its settings passed in HALYX_FAULT_ environment variables. Those variables
 * name files under a fresh temporary folder. The child's helpers steer the shim only by writing,
 * renaming or removing those files: the failing file holds "errno calls", and the held file holds
 * the id of the thread that is exempt. The parent waits at most kChildBound, then judges the child
 * by its exit status and its captured gtest output, and removes the folder.
 */
#include "support/DiskFaults.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace {

constexpr char kChildMark[] = "HALYX_DISK_FAULTS_CHILD";
constexpr char kFolderName[] = "HALYX_FAULT_DIR";
constexpr char kWhenName[] = "HALYX_FAULT_EIO_WHEN";
constexpr char kHoldName[] = "HALYX_FAULT_HOLD_WHEN";
constexpr char kHeldName[] = "HALYX_FAULT_HELD_SEEN";
// Only a hung child reaches this.
constexpr std::chrono::seconds kChildBound{100};

// An unset variable reads as empty, so outside the child every path below is empty.
std::string Value(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

namespace DiskFaults {

bool InChild() {
    return !Value(kChildMark).empty();
}

std::string Folder() {
    return InChild() ? Value(kFolderName) : std::string();
}

void Fail(int error, const char* calls) {
    // Truncating replaces any earlier fault, so only the last Fail call is in force; the line is
    // the errno number, a space and the call names.
    std::ofstream(Value(kWhenName), std::ios::trunc) << error << ' ' << calls << '\n';
}

void Heal() {
    std::remove(Value(kWhenName).c_str());
}

void HoldAllButThisThread() {
    // Leftovers from an earlier hold are removed first, so TouchedByTheHolder and Held report only
    // this hold.
    std::remove((Value(kHoldName) + ".touched").c_str());
    std::remove(Value(kHeldName).c_str());
    // Written aside and then renamed: no operation finds the file without its thread.
    const std::string aside = Value(kHoldName) + ".new";
    // The kernel thread id from gettid, not a pthread handle, is written, because only it names
    // one thread across the process.
    std::ofstream(aside, std::ios::trunc) << static_cast<long>(syscall(SYS_gettid)) << '\n';
    std::rename(aside.c_str(), Value(kHoldName).c_str());
}

void Release() {
    std::remove(Value(kHoldName).c_str());
}

bool Held() {
    return std::filesystem::exists(Value(kHeldName));
}

std::string TouchedByTheHolder() {
    std::stringstream text;
    text << std::ifstream(Value(kHoldName) + ".touched").rdbuf();
    return text.str();
}

void RunThisTestInChild() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(test, nullptr);
    char pattern[] = "/tmp/halyx-disk-faults-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The folder is resolved to an absolute path without symbolic links, so the path the test
    // opens matches the one given to the shim.
    const std::filesystem::path root = std::filesystem::canonical(pattern);
    const std::string folder = (root / "disk").string();
    const std::string out = (root / "output").string();
    std::filesystem::create_directory(folder);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // The child runs its one test whatever shard the parent is.
        if (name != "LD_PRELOAD" && name != "ASAN_OPTIONS" && name.rfind("GTEST_", 0) != 0 &&
            name.rfind("HALYX_FAULT_", 0) != 0) {
            environment.push_back(text);
        }
    }
    const std::string preload = Value("LD_PRELOAD");
    // Any preload the parent already had is kept ahead of the shim.
    environment.push_back("LD_PRELOAD=" + (preload.empty() ? "" : preload + ":") +
                          HALYX_DISK_FAULTS);
    // A sanitized program wants its run-time first; the shim only wraps the C library.
    const std::string asan = Value("ASAN_OPTIONS");
    environment.push_back("ASAN_OPTIONS=" + (asan.empty() ? "" : asan + ":") +
                          "verify_asan_link_order=0");
    environment.push_back(std::string(kChildMark) + "=1");
    environment.push_back(std::string(kFolderName) + "=" + folder);
    environment.push_back(std::string(kWhenName) + "=" + (root / "failing").string());
    environment.push_back(std::string(kHoldName) + "=" + (root / "held").string());
    environment.push_back(std::string(kHeldName) + "=" + (root / "held-seen").string());

    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> arguments = {
        program, std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name(),
        "--gtest_color=no"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and error both go to one file, which is shown when the child fails.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << "the test could not be run again with the failing disk";

    // The child's end is waited for on a descriptor of the process, bounded by what only a hang
    // reaches.
    int status = 0;
    bool ended = false;
    const int process = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (process >= 0) {
        pollfd end{process, POLLIN, 0};
        const int timeout = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(kChildBound).count());
        int ready = 0;
        do {
            // Retries only on EINTR; a timeout leaves ready at 0 and the child is treated as hung.
            ready = poll(&end, 1, timeout);
        } while (ready < 0 && errno == EINTR);
        close(process);
        // Readiness of the process descriptor means the child has ended, so this blocking waitpid
        // returns at once and reaps it.
        ended = ready == 1 && waitpid(child, &status, 0) == child;
    }
    if (!ended) {
        kill(child, SIGKILL);
        // A killed child reports a signal in status, so the exit check below fails too.
        waitpid(child, &status, 0);
    }
    std::stringstream output;
    // The output is read before the folder is removed, since the file lives in it.
    output << std::ifstream(out).rdbuf();
    std::filesystem::remove_all(root);
    EXPECT_TRUE(ended) << "the test with the failing disk hung:\n" << output.str();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the test with the failing disk failed:\n"
        << output.str();
    // A filter that named no test would pass without running it.
    EXPECT_NE(output.str().find("[  PASSED  ] 1 test"), std::string::npos) << output.str();
}

}  // namespace DiskFaults
