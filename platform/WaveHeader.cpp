/*
 * Walks a RIFF wave file's chunks to find how far a player must read, and rejects any file whose
 * header sizes run past the file. The 12-byte RIFF header sets where the walk ends; each 8-byte
 * chunk header gives the offset of the next, and the walk stops at the data chunk.
 */
#include "platform/WaveHeader.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// RIFF sizes are little-endian: bytes 10 00 00 00 give 16.
uint32_t LittleEndian32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

std::optional<uint64_t> WaveBytesToPlay(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    const uint64_t fileSize = std::filesystem::file_size(path, error);
    if (error) {
        return std::nullopt;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    unsigned char riff[12];
    if (!file || std::fread(riff, 1, sizeof riff, file.get()) != sizeof riff ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    // The RIFF size counts from byte 8, so a size field of 36 in a 44-byte file ends the RIFF at
    // 44, which fits.
    const uint64_t riffEnd = 8 + static_cast<uint64_t>(LittleEndian32(riff + 4));
    if (riffEnd > fileSize) {
        return std::nullopt;
    }
    bool format = false;
    for (uint64_t at = sizeof riff; at + 8 <= riffEnd;) {
        unsigned char chunk[8];
        if (std::fseek(file.get(), static_cast<long>(at), SEEK_SET) != 0 ||
            std::fread(chunk, 1, sizeof chunk, file.get()) != sizeof chunk) {
            return std::nullopt;
        }
        // Chunk sizes exclude the 8-byte header: a fmt chunk at 12 with size 16 ends at 36.
        const uint64_t end = at + 8 + LittleEndian32(chunk + 4);
        if (end > riffEnd) {
            return std::nullopt;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The answer is the data chunk's end rather than the file's size, and a data chunk met
            // before any fmt chunk rejects the file.
            return format ? std::optional<uint64_t>(end) : std::nullopt;
        }
        // An odd-sized chunk is followed by a pad byte, so a chunk ending at 37 puts the next one
        // at 38.
        at = end + (end & 1);  // chunks start on even offsets
    }
    return std::nullopt;
}
