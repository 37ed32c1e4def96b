#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/InstanceLock.h"

namespace {

struct LockFolder : ::testing::Test {
    void SetUp() override {
        char pattern[] = "/tmp/halyx-lock-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string folder;
};

TEST_F(LockFolder, OneHolderAtATimeAndTheMarkerGoesWithItsHolder) {
    const std::string path = InstanceLock::PathFor(folder, "QUORVELHALYX_APPLICATION");
    EXPECT_FALSE(InstanceLock::IsHeldElsewhere(path));
    InstanceLock first(path);
    ASSERT_TRUE(first.Acquire());
    EXPECT_TRUE(InstanceLock::IsHeldElsewhere(path));
    InstanceLock second(path);
    EXPECT_FALSE(second.Acquire());
    first.Release();
    EXPECT_FALSE(InstanceLock::IsHeldElsewhere(path));
    EXPECT_TRUE(second.Acquire());
}

TEST_F(LockFolder, AProcessThatEndsLeavesNoMarkerBehind) {
    const std::string path = InstanceLock::PathFor(folder, "QUORVELHALYXUPDATER_APPLICATION");
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock held(path);
        const char ok = held.Acquire() ? 1 : 0;
        (void)!write(ready[1], &ok, 1);
        // Ends without releasing, as a crashed holder would.
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(1, read(ready[0], &ok, 1));
    ASSERT_EQ(1, ok);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(InstanceLock::IsHeldElsewhere(path));
    InstanceLock next(path);
    EXPECT_TRUE(next.Acquire());
    close(ready[0]);
    close(ready[1]);
}

TEST_F(LockFolder, ALinkUnderTheMarkersNameIsNotFollowed) {
    const std::string target = folder + "/elsewhere";
    const std::string path = InstanceLock::PathFor(folder, "QUORVELHALYX_APPLICATION");
    ASSERT_EQ(0, symlink(target.c_str(), path.c_str()));
    InstanceLock lock(path);
    EXPECT_FALSE(lock.Acquire());
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
