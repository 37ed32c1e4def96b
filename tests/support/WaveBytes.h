#pragma once

#include <cstdint>
#include <string>

// The bytes of a silent 8 kHz, 8-bit mono wave file that lasts the given time.
inline std::string WaveBytes(int milliseconds) {
    const uint32_t samples = 8 * static_cast<uint32_t>(milliseconds);
    auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                           static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
    };
    auto u16 = [](uint16_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    };
    std::string wave = "RIFF" + u32(36 + samples) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
                       u32(8000) + u32(8000) + u16(1) + u16(8) + "data" + u32(samples);
    wave.append(samples, static_cast<char>(0x80));
    return wave;
}
