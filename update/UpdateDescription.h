#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The update server's description: Base64 text of an RC4-enciphered text whose first line is
// the newest version and whose second line is the MD5 digest of the updater program.
namespace UpdateDescription {

// The answer is read into this many bytes, terminator included: longer answers are cut.
inline constexpr size_t kAnswerCapacity = 4096;
// The decoded bytes, terminator included, must fit here: at most 1,364 Base64 characters.
inline constexpr size_t kDecodedCapacity = 1024;

// The RC4 key and the initialisation value that travels with it (RC4 itself ignores it). They
// belong to the deployment: the server's descriptions are enciphered with them.
struct CipherKey {
    std::array<uint8_t, 16> key{};
    std::array<uint8_t, 8> iv{};

    // The values the console uses while the settings name none.
    static CipherKey Default();
    // From 32 and 16 hexadecimal digits; nothing when either is malformed.
    static std::optional<CipherKey> FromHex(const std::string& keyHex, const std::string& ivHex);
    std::string KeyHex() const;
    std::string IvHex() const;
};

// Decodes whole groups of four characters of the standard alphabet (a trailing partial group is
// ignored; characters outside the alphabet count as zero bits). A "=" second-last in the last
// group drops two bytes, else a "=" last drops one. Nothing when the bytes and their terminator
// would not fit into `capacity` bytes.
std::optional<std::string> Base64Decode(const std::string& text,
                                        size_t capacity = kDecodedCapacity);

// RC4 over the bytes with the key: deciphering and enciphering are the same operation. Nothing
// when the cipher is not available.
std::optional<std::string> Rc4(const std::string& bytes, const CipherKey& key);

// The answer text (up to its first zero byte) decoded and deciphered, as text up to its first
// zero byte; nothing when it does not decode into its bound or cannot be deciphered.
std::optional<std::string> Decrypt(const std::string& answer, const CipherKey& key);

struct Content {
    std::string version;  // first non-empty line
    std::string digest;   // second non-empty line; empty when the version is empty
};

// Cuts the deciphered text at CR and LF, skipping empty pieces; pieces after the second are
// ignored.
Content Parse(const std::string& text);

}  // namespace UpdateDescription
