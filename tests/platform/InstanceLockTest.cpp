/*
 * Tests InstanceLock, a marker under a name in a folder that one holder at a time can take.
 * Acquire returns Taken, HeldElsewhere or Unusable. A lock holds either the file alone or, with
 * Holds::Folder, its folder as well, and the two kinds exclude each other. The holder can write a
 * bounded note that anyone else reads with ReadNote. Each test runs in its own temporary folder
 * made by LockFolder. The tests cover release, a holder's process ending without release, links
 * under the marker's name, folders where no marker can be made, and read-only disks.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/InstanceLock.h"
#include "support/TestDisk.h"

namespace {

struct LockFolder : ::testing::Test {
    // mkdtemp fills in the X's in the buffer, and the buffer is copied into folder before it goes
    // out of scope.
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
    // IsHeldElsewhere asks without taking the marker, and it reports a holder even in this same
    // process.
    EXPECT_FALSE(InstanceLock::IsHeldElsewhere(path));
    InstanceLock first(path);
    ASSERT_EQ(InstanceLock::Result::Taken, first.Acquire());
    EXPECT_TRUE(InstanceLock::IsHeldElsewhere(path));
    InstanceLock second(path);
    EXPECT_EQ(InstanceLock::Result::HeldElsewhere, second.Acquire());
    // Finding the marker held is not an error, so Error stays empty.
    EXPECT_EQ("", second.Error());
    first.Release();
    EXPECT_FALSE(InstanceLock::IsHeldElsewhere(path));
    // After Release, the same second lock can try again and now takes the marker.
    EXPECT_EQ(InstanceLock::Result::Taken, second.Acquire());
}

TEST_F(LockFolder, AProcessThatEndsLeavesNoMarkerBehind) {
    const std::string path = InstanceLock::PathFor(folder, "QUORVELHALYXUPDATER_APPLICATION");
    int ready[2];
    // The pipe lets the child report whether it took the marker before the parent checks anything.
    ASSERT_EQ(0, pipe(ready));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock held(path);
        const char ok = held.Acquire() == InstanceLock::Result::Taken ? 1 : 0;
        (void)!write(ready[1], &ok, 1);
        // Ends without releasing, as a crashed holder would.
        _exit(0);
    }
    char ok = 0;
    // The read blocks until the child has written its 1 or 0, and waitpid then waits for the child
    // to exit. The check below therefore runs after the holder is gone without releasing.
    ASSERT_EQ(1, read(ready[0], &ok, 1));
    ASSERT_EQ(1, ok);
    int status = 0;
    waitpid(child, &status, 0);
    // The hold ends with its process, so nothing is left to block the next holder.
    EXPECT_FALSE(InstanceLock::IsHeldElsewhere(path));
    InstanceLock next(path);
    EXPECT_EQ(InstanceLock::Result::Taken, next.Acquire());
    close(ready[0]);
    close(ready[1]);
}

TEST_F(LockFolder, ALinkUnderTheMarkersNameIsNotFollowed) {
    const std::string target = folder + "/elsewhere";
    const std::string path = InstanceLock::PathFor(folder, "QUORVELHALYX_APPLICATION");
    // The link points at a file that does not exist. Acquire must neither follow it nor create the
    // target.
    ASSERT_EQ(0, symlink(target.c_str(), path.c_str()));
    InstanceLock lock(path);
    EXPECT_EQ(InstanceLock::Result::Unusable, lock.Acquire());
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(LockFolder, AMarkerThatCannotBeMadeIsNoSignOfAnotherHolder) {
    struct Row {
        const char* what;
        std::string folder;
        const char* reason;
    };
    // Made so that neither an owner's rights nor root's let the file be made.
    std::ofstream(folder + "/a-file") << "not a folder";
    // A folder under the marker's own name, so the marker cannot be opened as a file.
    std::filesystem::create_directories(folder + "/taken/QUORVELHALYX_APPLICATION.lock");
    // Each row's reason is the system's error text that Error must report for that folder.
    const Row rows[] = {
        {"a folder that is a file", folder + "/a-file", "Not a directory"},
        {"a folder that does not exist", folder + "/missing", "No such file or directory"},
        {"a folder in the marker's place", folder + "/taken", "Is a directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        InstanceLock lock(InstanceLock::PathFor(row.folder, "QUORVELHALYX_APPLICATION"));
        EXPECT_EQ(InstanceLock::Result::Unusable, lock.Acquire());
        EXPECT_EQ(row.reason, lock.Error());
        // A failed Acquire leaves the lock not held.
        EXPECT_FALSE(lock.IsHeld());
    }
}

// A profile on a disk that became read-only still runs one console at a time, whether a console
// left its marker there before or none ever ran there.
TEST_F(LockFolder, AReadOnlyFolderStillHasOneHolderAtATime) {
    // TestDisk supplies a file system the test can later make read-only. When no such file system
    // can be mounted, the test is skipped.
    TestDisk disk(folder);
    ASSERT_TRUE(disk.Ready()) << disk.Error();
    if (!disk.IsReal()) {
        GTEST_SKIP() << "no file system of the test's own can be mounted here";
    }
    const std::string used = folder + "/used";
    const std::string fresh = folder + "/fresh";
    std::filesystem::create_directories(used);
    std::filesystem::create_directories(fresh);
    // The marker in used is taken and dropped at the end of this statement; fresh gets no marker
    // before the disk turns read-only.
    InstanceLock(InstanceLock::PathFor(used, "QUORVELHALYX_APPLICATION")).Acquire();
    ASSERT_TRUE(disk.MakeReadOnly()) << disk.Error();
    for (const InstanceLock::Holds holds :
         {InstanceLock::Holds::File, InstanceLock::Holds::Folder}) {
        for (const std::string& profile : {used, fresh}) {
            SCOPED_TRACE(profile + (holds == InstanceLock::Holds::File ? ", file" : ", folder"));
            const std::string path = InstanceLock::PathFor(profile, "QUORVELHALYX_APPLICATION");
            InstanceLock first(path, holds);
            ASSERT_EQ(InstanceLock::Result::Taken, first.Acquire()) << first.Error();
            InstanceLock second(path, holds);
            EXPECT_EQ(InstanceLock::Result::HeldElsewhere, second.Acquire());
            // On the read-only disk the holder still holds the marker but cannot write its note.
            EXPECT_FALSE(first.WriteNote("nowhere to write"));
            first.Release();
            EXPECT_EQ(InstanceLock::Result::Taken, second.Acquire());
        }
    }
}

// The console's marker is held on its folder: whatever a copy of the profile does to the marker's
// file (a copy tool writes a new one and renames it over the old, a cleaner deletes it, cp writes
// over it in place), the marker stays held until its holder lets it go.
TEST_F(LockFolder, AMarkerHeldOnItsFolderOutlastsWhateverBecomesOfItsFile) {
    struct Row {
        const char* what;
        std::function<void(const std::string& path)> replace;
    };
    const Row rows[] = {
        {"a copy renamed over it",
         [](const std::string& path) {
             std::ofstream(path + ".tmp") << "/run/user/1000/elsewhere.socket\n";
             std::filesystem::rename(path + ".tmp", path);
         }},
        {"deleted", [](const std::string& path) { std::filesystem::remove(path); }},
        {"written over in place",
         [](const std::string& path) { std::ofstream(path, std::ios::trunc) << "copied\n"; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = InstanceLock::PathFor(folder, "QUORVELHALYX_APPLICATION");
        InstanceLock first(path, InstanceLock::Holds::Folder);
        ASSERT_EQ(InstanceLock::Result::Taken, first.Acquire()) << first.Error();
        ASSERT_TRUE(first.WriteNote("/run/user/1000/halyx.socket\n"));
        // The marker's file is replaced after the note is written, and the second lock must still
        // find the marker held.
        row.replace(path);
        InstanceLock second(path, InstanceLock::Holds::Folder);
        EXPECT_EQ(InstanceLock::Result::HeldElsewhere, second.Acquire());
        EXPECT_FALSE(second.IsHeld());
        first.Release();
        // Releasing the first lock lets the second take the marker even though the file it finds
        // is the replacement.
        EXPECT_EQ(InstanceLock::Result::Taken, second.Acquire()) << second.Error();
        second.Release();
    }
}

// A holder of the file alone (a console that locks no folder) holds the marker for one that
// locks the folder too, and the reverse; a link under the marker's name is not followed by the
// folder's holder either.
TEST_F(LockFolder, TheFoldersHolderAndTheFilesHolderExcludeEachOther) {
    const std::string path = InstanceLock::PathFor(folder, "QUORVELHALYX_APPLICATION");
    {
        // Each block's locks end with the block, so the second block starts with no holder.
        InstanceLock fileOnly(path);
        ASSERT_EQ(InstanceLock::Result::Taken, fileOnly.Acquire());
        InstanceLock byFolder(path, InstanceLock::Holds::Folder);
        EXPECT_EQ(InstanceLock::Result::HeldElsewhere, byFolder.Acquire());
    }
    {
        InstanceLock byFolder(path, InstanceLock::Holds::Folder);
        ASSERT_EQ(InstanceLock::Result::Taken, byFolder.Acquire());
        InstanceLock fileOnly(path);
        EXPECT_EQ(InstanceLock::Result::HeldElsewhere, fileOnly.Acquire());
    }
    // The marker file is removed so the link can be made under its name.
    std::filesystem::remove(path);
    ASSERT_EQ(0, symlink((folder + "/elsewhere").c_str(), path.c_str()));
    InstanceLock byFolder(path, InstanceLock::Holds::Folder);
    EXPECT_EQ(InstanceLock::Result::Unusable, byFolder.Acquire());
    EXPECT_FALSE(byFolder.IsHeld());
    EXPECT_FALSE(std::filesystem::exists(folder + "/elsewhere"));
}

TEST_F(LockFolder, TheHoldersNoteIsReadByWhoeverFindsTheMarkerHeld) {
    const std::string path = InstanceLock::PathFor(folder, "QUORVELHALYX_APPLICATION");
    InstanceLock holder(path);
    // Only a lock that holds the marker can write a note.
    EXPECT_FALSE(holder.WriteNote("not held yet"));
    ASSERT_EQ(InstanceLock::Result::Taken, holder.Acquire());
    ASSERT_TRUE(holder.WriteNote("a longer note than the next one\n"));
    // The shorter note replaces the longer one completely; ReadNote shows no tail of the earlier
    // text.
    ASSERT_TRUE(holder.WriteNote("/run/user/1000/halyx.socket\n"));
    EXPECT_EQ("/run/user/1000/halyx.socket\n", InstanceLock::ReadNote(path));
    // Bounded, whatever the file holds.
    EXPECT_FALSE(holder.WriteNote(std::string(InstanceLock::kMaxNote + 1, 'x')));
    // The file is overwritten directly with three times the limit, yet ReadNote still returns only
    // kMaxNote bytes.
    std::ofstream(path, std::ios::trunc) << std::string(3 * InstanceLock::kMaxNote, 'y');
    EXPECT_EQ(InstanceLock::kMaxNote, InstanceLock::ReadNote(path).size());
    // A marker that does not exist reads as an empty note.
    EXPECT_EQ("", InstanceLock::ReadNote(folder + "/missing.lock"));
}

}  // namespace
