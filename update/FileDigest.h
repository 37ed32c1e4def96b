#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The downloaded updater's check against the digest of the description.
namespace FileDigest {

// The MD5 digest of the file's whole content as 32 lower-case hexadecimal digits: empty when
// the file cannot be opened or read, nothing when the digest cannot be computed. The size read
// is written to `size` when given.
std::optional<std::string> Md5OfFile(const std::string& path, uint64_t* size = nullptr);

// The computed digest against the expected one, as two zero-terminated texts over 33 positions
// (32 digits and the end of the text): any difference is a mismatch, so an upper-case, shorter
// or longer expected text never matches.
bool Matches(const std::string& computed, const std::string& expected);

}  // namespace FileDigest
