#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "store/SQLiteDatabase.h"

// For tests on a profile a broken machine left behind: a day's history written straight into
// history.db, random bytes in place of a file, and the copies a set-aside keeps.

// Calls between 201 and the operator 200 of every type, and messages from 201, in one
// transaction. The panes hold none of them until the next load.
inline void StoreHistoryRows(SQLiteDatabase& history, int calls, int messages) {
    constexpr int kFirstTime = 1700000000;
    history.Execute("BEGIN;");
    for (int i = 0; i < calls; ++i) {
        history.Execute(
            "INSERT INTO calls (caller, callee, duration, calltype, starttime, direction) VALUES "
            "('201', '200', 5, " +
            std::to_string(1 + i % 5) + ", " + std::to_string(kFirstTime + i) + ", 0);");
    }
    for (int i = 0; i < messages; ++i) {
        history.Execute(
            "INSERT INTO messages (msg_sender, msg_recipient, msg_body, msg_time) VALUES ('201', "
            "'200', 'hello', " +
            std::to_string(kFirstTime + i) + ");");
    }
    history.Execute("COMMIT;");
}

// The file becomes size bytes of noise, the same for the same seed.
inline void FillWithRandomBytes(const std::string& path, uintmax_t size, unsigned seed) {
    std::mt19937 bytes(seed);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (uintmax_t i = 0; i < size; ++i) {
        out.put(static_cast<char>(bytes() & 0xFF));
    }
}

// The copies of path kept beside it ("config.db" -> "config.unreadable-<time>.db"), journals
// aside.
inline std::vector<std::string> KeptCopiesOf(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string stem = file.stem().string() + ".unreadable-";
    const std::string extension = file.extension().string();
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(stem, 0) == 0 && name.size() >= extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
            kept.push_back(entry.path().string());
        }
    }
    return kept;
}
