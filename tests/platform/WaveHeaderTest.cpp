/*
 * Checks that WaveBytesToPlay gives the byte count to play, or nothing, for a table of wave files
 * built from WaveBytes. The count runs from the start of the file to the end of the data chunk.
 * Each row is written to the same file in turn. A missing path and a directory also give nothing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/WaveHeader.h"
#include "support/TempDir.h"
#include "support/WaveBytes.h"

namespace {

// Little-endian four bytes, as RIFF sizes are stored.
std::string Le32(uint32_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
            static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
}

// A wave file's bytes with the RIFF size replaced.
std::string WithRiffSize(std::string wave, uint32_t size) {
    // Offset 4 holds the RIFF size, which counts the bytes after the 8-byte RIFF header: 76 for
    // the 84-byte whole file.
    return wave.replace(4, 4, Le32(size));
}

TEST(WaveHeader, ASoundIsPlayedOnlyWhenEverySizeInItsHeaderFitsTheFile) {
    const std::string whole = WaveBytes(5);  // a 44-byte header and 40 bytes of sound
    // Bytes 12 to 35 are the format chunk (an 8-byte header plus 16 bytes), and the data chunk
    // starts at 36. The padded row adds 12 bytes: 84 + 12 = 96.
    const std::string format = whole.substr(12, 24);
    const std::string data = whole.substr(36);
    struct Row {
        const char* name;
        std::string bytes;
        std::optional<uint64_t> played;
    };
    const Row rows[] = {
        {"whole", whole, 84},
        {"data claims 100,000,000 bytes", WaveBytes(5, 100'000'000), std::nullopt},
        {"data claims one byte more", whole.substr(0, whole.size() - 1), std::nullopt},
        {"RIFF size past the end", WithRiffSize(whole, 100'000'000), std::nullopt},
        {"a chunk after the data is not played",
         WithRiffSize(whole + "LIST" + Le32(4) + "INFO", 84 + 12 - 8), 84},
        {"bytes after the RIFF chunk are not looked at", whole + "trailing", 84},
        {"an odd chunk before the format is padded",
         WithRiffSize(whole.substr(0, 12) + "junk" + Le32(3) + "abc" + '\0' + format + data,
                      76 + 12),
         96},
        {"no format before the data", WithRiffSize(whole.substr(0, 12) + data + format, 76),
         std::nullopt},
        {"no data", WithRiffSize(whole.substr(0, 36), 28), std::nullopt},
        {"not RIFF", "RIFX" + whole.substr(4), std::nullopt},
        {"not WAVE", whole.substr(0, 8) + "AVI " + whole.substr(12), std::nullopt},
        {"shorter than the RIFF header", whole.substr(0, 10), std::nullopt},
        {"empty", "", std::nullopt},
    };
    TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.path + "/sound.wav";
        // Truncating each time keeps a longer earlier row from leaving bytes behind.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << row.bytes;
        EXPECT_EQ(WaveBytesToPlay(path), row.played);
    }
    EXPECT_EQ(WaveBytesToPlay(dir.path + "/missing.wav"), std::nullopt);
    EXPECT_EQ(WaveBytesToPlay(dir.path), std::nullopt);
}

}  // namespace
