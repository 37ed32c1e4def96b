/*
 * Builds the two sign-in texts. TimeText formats a local time with English names in the C locale,
 * and Compute hashes user, password, that time text and kClientIdentifier with MD5. Either one
 * returns an empty string on failure.
 */
#include "callcontrol/LoginDigest.h"

#include <locale.h>
#include <openssl/evp.h>

#include <memory>

#include "base/HexDigit.h"
#include "callcontrol/ClientIdentity.h"

namespace LoginDigest {

namespace {

// One C locale for the process, made on first use; strftime_l with it never looks at the
// process locale, which the user's setting may have made French or Spanish.
locale_t CLocale() {
    // The static local is initialised once, in a thread-safe way. If newlocale fails, the null it
    // returns is kept for the whole process, and TimeText then always returns empty.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::string TimeText(std::time_t when) {
    std::tm local{};
    // When the time cannot be broken down into local fields, the result is an empty string.
    if (localtime_r(&when, &local) == nullptr) {
        return {};
    }
    const locale_t locale = CLocale();
    if (locale == static_cast<locale_t>(nullptr)) {
        return {};
    }
    char text[kTimeTextSize];
    // strftime_l returns 0 when the text does not fit in kTimeTextSize bytes, and the result is
    // then empty.
    const size_t length = strftime_l(text, sizeof text, "%a %b %d %H:%M:%S %Y", &local, locale);
    return std::string(text, length);
}

std::string Compute(const std::string& user, const std::string& password,
                    const std::string& timeText) {
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const std::string identifier = kClientIdentifier;
    // The chain stops at the first failing step; a null context or any failed digest call returns
    // an empty string.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), user.data(), user.size()) != 1 ||
        EVP_DigestUpdate(context.get(), password.data(), password.size()) != 1 ||
        EVP_DigestUpdate(context.get(), timeText.data(), timeText.size()) != 1 ||
        EVP_DigestUpdate(context.get(), identifier.data(), identifier.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return {};
    }
    // MD5 yields 16 bytes, which become 32 hexadecimal characters.
    return HexText(digest, length);
}

}  // namespace LoginDigest
