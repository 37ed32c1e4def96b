/*
 * Computes the MD5 digest of a file by streaming it through OpenSSL's EVP interface in 64 KiB
 * blocks, and compares digest texts position by position. Md5OfFile keeps three outcomes apart: an
 * empty text when the file cannot be opened or read, nothing when OpenSSL fails, and the hex
 * digest otherwise. Matches rejects an empty computed text, so an unreadable file never passes.
 */
#include "update/FileDigest.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

#include "base/HexDigit.h"

namespace FileDigest {

namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// 32 hex digits and the terminator's position, so equal texts must also end at the same place.
constexpr size_t kDigestPositions = 33;

char At(const std::string& text, size_t i) {
    // Texts end at their first zero byte, as the description's lines do.
    const size_t end = std::min(text.find('\0'), text.size());
    return i < end ? text[i] : '\0';
}

}  // namespace

std::optional<std::string> Md5OfFile(const std::string& path, uint64_t* size) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::string();
    }
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        return std::nullopt;
    }
    std::vector<char> block(64 * 1024);
    uint64_t total = 0;
    // A short last read sets failbit and ends the loop, but gcount still reports its bytes, so
    // they are hashed and counted first.
    while (file) {
        file.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::streamsize n = file.gcount();
        if (n > 0 && EVP_DigestUpdate(context.get(), block.data(), static_cast<size_t>(n)) != 1) {
            return std::nullopt;
        }
        total += static_cast<uint64_t>(n);
    }
    // End of file with failbit is the normal end of the loop; only badbit marks a read error,
    // which is reported like a file that cannot be opened.
    if (file.bad()) {
        return std::string();
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return std::nullopt;
    }
    if (size != nullptr) {
        *size = total;
    }
    return HexText(digest, length);
}

bool Matches(const std::string& computed, const std::string& expected) {
    // A file that could not be read leaves nothing to vouch for it, whatever was expected.
    if (At(computed, 0) == '\0') {
        return false;
    }
    for (size_t i = 0; i < kDigestPositions; ++i) {
        if (At(computed, i) != At(expected, i)) {
            return false;
        }
        if (At(computed, i) == '\0') {
            return true;
        }
    }
    return true;
}

}  // namespace FileDigest
