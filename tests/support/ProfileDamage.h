#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "store/SQLiteDatabase.h"

// For tests on a profile a broken machine left behind: a day's history written straight into
// history.db, random bytes in place of a file, a journal with a garbled record, and the copies a
// set-aside keeps.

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

// The record of page `page` in the journal beside path becomes noise whose checksum holds, as a
// disk that garbles what it was given leaves it; the journal's header is left as it was. False
// when the journal holds no record of that page.
inline bool GarbleJournalRecord(const std::string& path, uint32_t page, unsigned seed) {
    const std::string name = path + "-journal";
    std::string journal = [&] {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    const auto get32 = [&](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i) {
            value = (value << 8) | static_cast<uint8_t>(journal.at(at + i));
        }
        return value;
    };
    const uint32_t checksumStart = get32(12);
    const uint32_t sector = get32(20);
    const uint32_t pageSize = get32(24);
    std::mt19937 noise(seed);
    for (size_t at = sector; at + 8 + pageSize <= journal.size(); at += 8 + pageSize) {
        if (get32(at) != page) {
            continue;
        }
        uint32_t checksum = checksumStart;
        for (uint32_t i = 0; i < pageSize; ++i) {
            journal[at + 4 + i] = static_cast<char>(noise() & 0xFF);
        }
        for (int64_t i = int64_t{pageSize} - 200; i > 0; i -= 200) {
            checksum += static_cast<uint8_t>(journal[at + 4 + static_cast<size_t>(i)]);
        }
        for (int shift = 24, i = 0; shift >= 0; shift -= 8, ++i) {
            journal[at + 4 + pageSize + static_cast<size_t>(i)] =
                static_cast<char>((checksum >> shift) & 0xFF);
        }
        std::ofstream(name, std::ios::binary | std::ios::trunc) << journal;
        return true;
    }
    return false;
}
