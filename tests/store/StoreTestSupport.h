#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/LogStream.h"
#include "store/WriteLog.h"

// A temporary folder removed with everything in it at the end of the test.
struct TempDir {
    TempDir() {
        char pattern[] = "/tmp/halyx-store-XXXXXX";
        char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // The folder with a trailing separator, as the profile takes its base folder.
    std::string Base() const { return path + "/"; }
    std::string path;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A log stream in a temporary folder that is the process-wide stream for the test's lifetime.
struct CapturedLog {
    CapturedLog() : stream(dir.path + "/test.log", false, false, 0, 0, 2048, true) {
        RemoveProcessLogStream(GetProcessLogStream());
        InstallProcessLogStream(&stream);
    }
    ~CapturedLog() { RemoveProcessLogStream(&stream); }
    std::string Text() {
        stream.Flush();
        return ReadWholeFile(dir.path + "/test.log");
    }
    TempDir dir;
    LogStream stream;
};
