#pragma once

#include <deque>
#include <fstream>
#include <iostream>
#include <string>

// After a test failed: the last lines of the console's log on standard error, so that a failure
// seen once on a loaded machine can be read from the run's output.
inline void PrintLogTail(const std::string& path, size_t lines = 80) {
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
