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
// history.db, random bytes in place of a file, a hot journal with a garbled record, and the
// copies a set-aside keeps.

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

// A hot journal beside the database at path, as a crash in the middle of a write leaves it, with
// one record whose checksum holds but whose bytes are noise: the next connection plays it back
// over page `page` (1 is the first), which leaves the file's header and schema readable and the
// page's table damaged.
inline void WriteGarbledHotJournal(const std::string& path, uint32_t page, unsigned seed) {
    const std::string file = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    const auto byteAt = [&](size_t at) { return static_cast<uint8_t>(file.at(at)); };
    uint32_t pageSize = (uint32_t{byteAt(16)} << 8) | byteAt(17);
    if (pageSize == 1) {
        pageSize = 65536;
    }
    const auto pages = static_cast<uint32_t>(file.size() / pageSize);
    constexpr uint32_t kSector = 512;
    std::string journal;
    const auto put32 = [&](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            journal += static_cast<char>((value >> shift) & 0xFF);
        }
    };
    for (uint8_t magic : {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7}) {
        journal += static_cast<char>(magic);
    }
    const uint32_t checksumStart = seed;
    put32(1);  // records
    put32(checksumStart);
    put32(pages);  // the size the file had before the write
    put32(kSector);
    put32(pageSize);
    journal.resize(kSector, '\0');
    put32(page);
    std::mt19937 noise(seed);
    std::string data(pageSize, '\0');
    for (char& byte : data) {
        byte = static_cast<char>(noise() & 0xFF);
    }
    journal += data;
    uint32_t checksum = checksumStart;
    for (int64_t i = int64_t{pageSize} - 200; i > 0; i -= 200) {
        checksum += static_cast<uint8_t>(data[static_cast<size_t>(i)]);
    }
    put32(checksum);
    std::ofstream(path + "-journal", std::ios::binary | std::ios::trunc) << journal;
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
