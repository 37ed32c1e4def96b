#pragma once

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "base/LogStream.h"
#include "base/WriteLog.h"
#include "support/TempDir.h"

// A log stream in a temporary folder that is the process-wide stream for the test's lifetime.
struct CapturedLog {
    CapturedLog() : stream(dir.path + "/test.log", false, false, 0, 0, 2048, true) {
        RemoveProcessLogStream(GetProcessLogStream());
        InstallProcessLogStream(&stream);
    }
    ~CapturedLog() { RemoveProcessLogStream(&stream); }
    std::string Text() {
        stream.Drain(std::chrono::seconds(30));
        std::ifstream in(dir.path + "/test.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    TempDir dir;
    LogStream stream;
};
