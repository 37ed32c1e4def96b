#include "base/Base64.h"

#include <openssl/evp.h>

#include <climits>

namespace Base64 {

std::string Encode(const void* data, size_t size) {
    if (size == 0 || size > static_cast<size_t>(INT_MAX / 4 * 3)) {
        return {};
    }
    // One more byte for the terminator that EVP_EncodeBlock writes.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        static_cast<const unsigned char*>(data), static_cast<int>(size));
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

std::string Encode(const std::string& bytes) {
    return Encode(bytes.data(), bytes.size());
}

bool Decode(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.empty()) {
        return true;
    }
    if (text.size() % 4 != 0 || text.size() > static_cast<size_t>(INT_MAX)) {
        return false;
    }
    // Padding only at the very end: the coder would read a "=" inside as a zero.
    size_t padding = 0;
    if (text[text.size() - 1] == '=') {
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    if (text.find('=') < text.size() - padding) {
        return false;
    }
    std::string out(text.size() / 4 * 3, '\0');
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (written < 0 || static_cast<size_t>(written) != out.size()) {
        return false;
    }
    // The coder counts the padding as zero bytes.
    out.resize(out.size() - padding);
    bytes = std::move(out);
    return true;
}

}  // namespace Base64
