#pragma once

#include <chrono>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "base/LogStream.h"
#include "base/WriteLog.h"

// The log is written by a thread of its own: what a test reads of the file is what the process
// log's thread has written of the lines given so far, waited for up to a bound only a hung disk
// reaches.
inline void WaitForProcessLog() {
    if (LogStream* log = GetProcessLogStream()) {
        log->Drain(std::chrono::seconds(30));
    }
}

// The whole log file once the lines given so far are in it.
inline std::string WrittenLog(const std::string& path) {
    WaitForProcessLog();
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// After a test failed: the last lines of the console's log on standard error, so that a failure
// seen once on a loaded machine can be read from the run's output.
inline void PrintLogTail(const std::string& path, size_t lines = 80) {
    WaitForProcessLog();
    std::ifstream file(path);
    std::deque<std::string> tail;
    for (std::string line; std::getline(file, line);) {
        tail.push_back(std::move(line));
        if (tail.size() > lines) {
            tail.pop_front();
        }
    }
    std::cerr << "---- the last " << tail.size() << " lines of " << path << "\n";
    for (const std::string& line : tail) {
        std::cerr << line << "\n";
    }
    std::cerr << "----\n";
}
