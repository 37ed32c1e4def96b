#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The bytes of a silent 8 kHz, 8-bit mono wave file that lasts the given time; with `claimed`,
// a header that says the sample data (and the file) hold that many bytes, whatever they hold.
inline std::string WaveBytes(int milliseconds, std::optional<uint32_t> claimed = std::nullopt) {
    const uint32_t samples = 8 * static_cast<uint32_t>(milliseconds);
    auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                           static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
    };
    auto u16 = [](uint16_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    };
    const uint32_t data = claimed.value_or(samples);
    std::string wave = "RIFF" + u32(36 + data) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
                       u32(8000) + u32(8000) + u16(1) + u16(8) + "data" + u32(data);
    wave.append(samples, static_cast<char>(0x80));
    return wave;
}
