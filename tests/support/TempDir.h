#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

// A temporary folder removed with everything in it at the end of the test.
struct TempDir {
    TempDir() {
        char pattern[] = "/tmp/halyx-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder with a trailing separator, as the profile takes its base folder.
    std::string Base() const { return path + "/"; }

    std::string path;
};
