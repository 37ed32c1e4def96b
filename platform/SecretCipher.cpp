/*
 * Implements the sealed format with OpenSSL's EVP AES-256-GCM. Seal draws a fresh 12-byte nonce
 * per call and feeds the context as additional authenticated data. It then lays out nonce, cipher
 * text and tag in one buffer, base64-encoded after the prefix. Open splits the same layout and
 * succeeds only when the tag checks out.
 */
#include "platform/SecretCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <vector>

#include "base/Base64.h"

namespace {

constexpr const char kPrefix[] = "$hx1$";
// sizeof counts the terminating NUL, so the prefix is 5 characters.
constexpr size_t kPrefixSize = sizeof kPrefix - 1;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

}  // namespace

SecretCipher::~SecretCipher() {
    // The key is wiped when the cipher goes away.
    OPENSSL_cleanse(key_.data(), key_.size());
}

void SecretCipher::Cleanse(void* data, size_t size) {
    OPENSSL_cleanse(data, size);
}

bool SecretCipher::IsSealed(const std::string& text) {
    // A text shorter than the prefix compares unequal, so "" or "$hx" is not sealed.
    return text.compare(0, kPrefixSize, kPrefix) == 0;
}

bool SecretCipher::RandomKey(Key& key) {
    return RAND_bytes(key.data(), static_cast<int>(key.size())) == 1;
}

bool SecretCipher::Seal(const std::string& clear, const std::string& context,
                        std::string& sealed) const {
    sealed.clear();
    // An 8-byte password needs 12 + 8 + 16 = 36 bytes, which base64 makes 48 characters, 53 with
    // the prefix.
    std::vector<uint8_t> buffer(kNonceSize + clear.size() + kTagSize);
    uint8_t* nonce = buffer.data();
    uint8_t* body = nonce + kNonceSize;
    // GCM produces cipher text as long as the clear text, so the tag follows the body directly.
    uint8_t* tag = body + clear.size();
    if (RAND_bytes(nonce, kNonceSize) != 1) {
        return false;
    }
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(context.data()),
                          static_cast<int>(context.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), body, &length,
                          reinterpret_cast<const unsigned char*>(clear.data()),
                          static_cast<int>(clear.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), body + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) != 1) {
        OPENSSL_cleanse(buffer.data(), buffer.size());
        return false;
    }
    // On success the buffer holds only nonce, cipher text and tag, so it is not wiped.
    sealed = kPrefix + Base64::Encode(buffer.data(), buffer.size());
    return true;
}

bool SecretCipher::Open(const std::string& sealed, const std::string& context,
                        std::string& clear) const {
    clear.clear();
    if (!IsSealed(sealed)) {
        return false;
    }
    std::string bytes;
    if (!Base64::Decode(sealed.substr(kPrefixSize), bytes) ||
        bytes.size() < static_cast<size_t>(kNonceSize + kTagSize)) {
        return false;
    }
    const auto* nonce = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* body = nonce + kNonceSize;
    const size_t bodySize = bytes.size() - kNonceSize - kTagSize;
    // The tag is copied into its own buffer for the SET_TAG call.
    std::vector<uint8_t> tag(body + bodySize, body + bodySize + kTagSize);
    std::string out(bodySize, '\0');
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    bool ok = ctx &&
              EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key_.data(), nonce) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &length,
                                reinterpret_cast<const unsigned char*>(context.data()),
                                static_cast<int>(context.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                                body, static_cast<int>(bodySize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + length,
                                  &length) == 1;
    if (!ok) {
        // The output is wiped because it may hold decrypted bytes of a text that did not
        // authenticate.
        OPENSSL_cleanse(out.data(), out.size());
        return false;
    }
    clear = std::move(out);
    return true;
}
