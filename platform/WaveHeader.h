#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the header of a RIFF wave file says against what the file holds. A player that believes
// a header claiming more bytes than the file has waits for bytes that never come, so a sound is
// played only when every size in its header fits the file. Any thread.

// How many bytes from the start of the file a player reads: up to the end of the sample data.
// Empty when the file cannot be read, is not a RIFF wave file, has no format chunk before its
// data chunk, or has a RIFF size or a chunk (the data chunk above all) that runs past its end.
std::optional<uint64_t> WaveBytesToPlay(const std::string& path);
