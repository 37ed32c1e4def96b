#pragma once

#include <array>
#include <cstdint>
#include <string>

// Seals short secrets (passwords) with AES-256-GCM under one key, for storage in a text column.
// A sealed text is "$hx1$" and the base64 of nonce (12 bytes), cipher text and tag (16 bytes).
// The context (for example the table and key the value is stored under) is authenticated with
// it, so a sealed value moved to another place no longer opens. Thread-safe.
class SecretCipher {
public:
    static constexpr size_t kKeySize = 32;
    using Key = std::array<uint8_t, kKeySize>;

    explicit SecretCipher(const Key& key) : key_(key) {}
    ~SecretCipher();
    SecretCipher(const SecretCipher&) = delete;
    SecretCipher& operator=(const SecretCipher&) = delete;

    // false only when the crypto library fails; sealed is then empty.
    bool Seal(const std::string& clear, const std::string& context, std::string& sealed) const;
    // false when the text is not sealed, was sealed under another key or context, or was changed.
    bool Open(const std::string& sealed, const std::string& context, std::string& clear) const;

    // True when text has the sealed form's prefix (anything else is an older clear value).
    static bool IsSealed(const std::string& text);
    // A fresh random key from the system's generator.
    static bool RandomKey(Key& key);

    // Overwrites memory that held a secret, in a way the compiler does not drop.
    static void Cleanse(void* data, size_t size);

private:
    Key key_;
};
