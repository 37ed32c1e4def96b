#pragma once

#include <string>

// The failing disk of tools/disk_faults.c inside a test of this program. The shim is preloaded
// (LD_PRELOAD) as it is into the console by hand, so a test runs again in a child process of its
// own program with the shim loaded and its faults aimed at a folder of that child: the calls the
// test names (every write and sync unless it names others) of a file under it fail with the error
// it names, as a full disk, a used-up quota, a read-only file system, a vanished network mount, a
// disk that has gone, a file system without locks or one without file entries left fail them.
// What the child's part of the test finds wrong fails the test.
//
//   TEST(Suite, Name) {
//       if (!DiskFaults::InChild()) {
//           DiskFaults::RunThisTestInChild();
//           return;
//       }
//       ... the stores under DiskFaults::Folder(); DiskFaults::Fail(ENOSPC); DiskFaults::Heal();
//   }
//
// The test's thread only.
namespace DiskFaults {

// True in the child, where the shim is loaded.
bool InChild();
// The parent's part: runs the current test in the child and fails when the child does (its
// output is then shown). Bounded: a hung child is killed and fails the test.
void RunThisTestInChild();

// The child's part. The folder (with no closing slash) whose files fail; empty outside the child.
std::string Folder();
// From now on the calls named (as tools/disk_faults.c names them: "writes" every write and sync,
// "all" reads too, "locks" record locks, "creates" new files, "opens" every open) of a file under
// the folder fail with this errno.
void Fail(int error, const char* calls = "writes");
// A fault as a table of cases names it: the error and the calls that fail with it.
struct Fault {
    int error;
    const char* calls = "writes";
};
inline void Fail(const Fault& fault) {
    Fail(fault.error, fault.calls);
}
// Writes go through again.
void Heal();

// A disk that stops answering (a hung network home folder): from now on every operation on a file
// under the folder waits until Release, but those of the calling thread (the GUI thread, which
// must never wait for the disk). An operation of the calling thread lets every held one go at
// once, so that the test finds the fault rather than a hang, and TouchedByTheHolder names it.
void HoldAllButThisThread();
void Release();
// An operation of another thread waits for the disk now.
bool Held();
// What the calling thread of HoldAllButThisThread did with a file under the folder while the
// disk held ("stat /path"); empty when it did nothing there.
std::string TouchedByTheHolder();

}  // namespace DiskFaults
