#pragma once

#include <string>

// A folder whose disk a test can fill up and make read-only, as an operator's disk does: the
// stores that live in it then fail to write as they would on that machine.
//
// Where the test may mount (root, with the right to mount), the folder is a real file system: a
// small tmpfs of its own, mounted in a mount namespace that only the test's thread (and the
// threads and processes it starts afterwards) sees, so nothing outside the test ever sees it and
// it goes with the process. Filling it writes a file until no byte more fits; read-only remounts
// it so. Elsewhere an SQLite file layer stands in for the disk: it fails the writes of the files
// under the folder with "database or disk is full" once filled, and opens them read-only, as the
// kernel would, once read-only. The second kind only reaches SQLite's files.
//
// One at a time in a process; the test's thread only.
class TestDisk {
public:
    // folder: an empty folder that exists.
    explicit TestDisk(const std::string& folder);
    ~TestDisk();
    TestDisk(const TestDisk&) = delete;
    TestDisk& operator=(const TestDisk&) = delete;

    // False when neither kind could be made (Error says why).
    bool Ready() const { return ready_; }
    const std::string& Error() const { return error_; }
    // True for a real file system, false for the stand-in.
    bool IsReal() const { return real_; }
    // Makes the stand-in even where a real file system could be mounted (both kinds get tested);
    // so does HALYX_TEST_DISK=stand-in in the environment, for a whole run.
    static void PreferStandIn(bool on);

    // No byte more fits / room again.
    bool Fill();
    bool Free();
    // Nothing under the folder can be written from now on; only before the stores open.
    bool MakeReadOnly();
    // Every sync of a file under the folder takes this long from now on (0: as the system's),
    // as on a disk that is slow to confirm its writes. The stand-in only: false on a real file
    // system.
    bool SlowSyncs(int milliseconds);

private:
    std::string folder_;
    std::string filler_;
    bool ready_ = false;
    bool real_ = false;
    std::string error_;
};
