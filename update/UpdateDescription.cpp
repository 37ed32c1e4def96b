/*
 * Turns the update server's answer into its version and digest lines. Decrypt cuts the answer at
 * its first zero byte, Base64Decode decodes it within a size bound, Rc4 deciphers it with the
 * deployment's CipherKey, and the plain text is cut at its first zero byte; Parse then takes its
 * first two non-empty lines. The RC4 cipher is fetched once, on first use, from OpenSSL's legacy
 * provider in a private library context that lives until the process ends. CipherKey converts
 * between its byte arrays and the hex texts of the settings.
 */
#include "update/UpdateDescription.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

#include "base/Base64.h"
#include "base/HexDigit.h"

namespace UpdateDescription {

namespace {

// The value a deployment that sets nothing deciphers with; its update server must encipher
// with the same (see the README).
constexpr std::array<uint8_t, 16> kDefaultKey = {0x51, 0x76, 0x48, 0x61, 0x6c, 0x79, 0x78, 0x55,
                                                 0x70, 0x64, 0x61, 0x74, 0x65, 0x4b, 0x65, 0x79};
constexpr std::array<uint8_t, 8> kDefaultIv = {0x48, 0x61, 0x6c, 0x79, 0x78, 0x49, 0x56, 0x30};

// Base64 characters outside the alphabet (padding included) count as zero bits.
bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// Requires exactly 2N digits: a 16-byte key needs 32, so 31 or 33 fail. On failure `out` may be
// partly written, but FromHex then discards the whole key.
template <size_t N>
bool FromHexInto(const std::string& hex, std::array<uint8_t, N>& out) {
    if (hex.size() != N * 2) {
        return false;
    }
    for (size_t i = 0; i < N; ++i) {
        const int byte = HexByteValue(hex[2 * i], hex[2 * i + 1]);
        if (byte < 0) {
            return false;
        }
        out[i] = static_cast<uint8_t>(byte);
    }
    return true;
}

// RC4 lives in OpenSSL's legacy provider. It is loaded into a library context of its own, so
// the rest of the process (the exchange link's TLS) keeps the default algorithms only.
struct LegacyCipher {
    OSSL_LIB_CTX* context = nullptr;
    OSSL_PROVIDER* provider = nullptr;
    EVP_CIPHER* rc4 = nullptr;

    // Each step needs the one before it; when the context or the provider cannot be made, rc4
    // stays null and every Rc4 call returns nothing.
    LegacyCipher() {
        context = OSSL_LIB_CTX_new();
        if (context == nullptr) {
            return;
        }
        provider = OSSL_PROVIDER_load(context, "legacy");
        if (provider != nullptr) {
            rc4 = EVP_CIPHER_fetch(context, "RC4", nullptr);
        }
    }
    // Releases in reverse order of creation, so the provider is unloaded before the context it was
    // loaded into is freed.
    ~LegacyCipher() {
        EVP_CIPHER_free(rc4);
        if (provider != nullptr) {
            OSSL_PROVIDER_unload(provider);
        }
        OSSL_LIB_CTX_free(context);
    }
    LegacyCipher(const LegacyCipher&) = delete;
    LegacyCipher& operator=(const LegacyCipher&) = delete;
};

// A function-local static is built on the first call, once even when threads race, and kept until
// exit.
const EVP_CIPHER* Rc4Cipher() {
    static LegacyCipher cipher;
    return cipher.rc4;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

CipherKey CipherKey::Default() {
    CipherKey key;
    key.key = kDefaultKey;
    key.iv = kDefaultIv;
    return key;
}

std::optional<CipherKey> CipherKey::FromHex(const std::string& keyHex, const std::string& ivHex) {
    CipherKey key;
    if (!FromHexInto(keyHex, key.key) || !FromHexInto(ivHex, key.iv)) {
        return std::nullopt;
    }
    return key;
}

std::string CipherKey::KeyHex() const {
    return HexText(key.data(), key.size());
}

std::string CipherKey::IvHex() const {
    return HexText(iv.data(), iv.size());
}

std::optional<std::string> Base64Decode(const std::string& text, size_t capacity) {
    // Only whole groups count: 10 characters make 2 groups, and the last 2 characters are ignored.
    const size_t groups = text.size() / 4;
    if (groups == 0) {
        // Fewer than four characters decode to an empty text, which still needs one byte for its
        // terminator.
        return capacity > 0 ? std::optional<std::string>(std::string()) : std::nullopt;
    }
    // Each group gives at most 3 bytes plus the terminator: with the default 1024, 341 groups
    // (1,364 characters) need 1024 and pass, while 342 groups need 1027 and are refused.
    if (groups * 3 + 1 > capacity) {
        return std::nullopt;
    }
    // The description's lenient reading, on the strict coder: every character it would count as
    // zero bits becomes the alphabet's zero, and the padding's rule is applied afterwards.
    std::string whole = text.substr(0, groups * 4);
    for (char& c : whole) {
        if (!InAlphabet(c)) {
            c = 'A';
        }
    }
    std::string out;
    if (!Base64::Decode(whole, out)) {
        return std::nullopt;
    }
    // The padding is looked for in the original text, because in `whole` every "=" has already
    // become "A".
    const char* last = text.data() + (groups - 1) * 4;
    // A last group "QQ==" is decoded as "QQAA", and its padding then removes two of that group's
    // bytes.
    if (last[2] == '=') {
        out.resize(out.size() - 2);
    } else if (last[3] == '=') {
        out.resize(out.size() - 1);
    }
    return out;
}

std::optional<std::string> Rc4(const std::string& bytes, const CipherKey& key) {
    const EVP_CIPHER* cipher = Rc4Cipher();
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (cipher == nullptr || !context ||
        EVP_DecryptInit_ex(context.get(), cipher, nullptr, key.key.data(), key.iv.data()) != 1) {
        return std::nullopt;
    }
    // Room for the input plus one block, so whatever the final call writes also fits.
    std::string out(bytes.size() + static_cast<size_t>(EVP_CIPHER_get_block_size(cipher)), '\0');
    int length = 0;
    int tail = 0;
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_DecryptUpdate(context.get(), target, &length,
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), target + length, &tail) != 1) {
        return std::nullopt;
    }
    // Keeps only the bytes the update and final calls actually wrote.
    out.resize(static_cast<size_t>(length + tail));
    return out;
}

std::optional<std::string> Decrypt(const std::string& answer, const CipherKey& key) {
    // Without a zero byte, find gives npos and the whole answer is kept.
    const std::string text = answer.substr(0, answer.find('\0'));
    std::optional<std::string> decoded = Base64Decode(text);
    if (!decoded) {
        return std::nullopt;
    }
    std::optional<std::string> plain = Rc4(*decoded, key);
    if (!plain) {
        return std::nullopt;
    }
    // Cuts at the first zero byte, or at 4095 bytes when there is none, so bytes after an embedded
    // zero are dropped.
    plain->resize(std::min(plain->find('\0'), std::min(plain->size(), kAnswerCapacity - 1)));
    return plain;
}

Content Parse(const std::string& text) {
    Content content;
    std::string* slots[] = {&content.version, &content.digest};
    size_t filled = 0;
    size_t start = 0;
    // Stops once both slots are filled, so later lines are never looked at.
    while (start < text.size() && filled < 2) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            *slots[filled++] = text.substr(start, end - start);
        }
        start = end + 1;
    }
    return content;
}

}  // namespace UpdateDescription
