/*
 * Checks and repairs UTF-8 text. SequenceLength validates one sequence, and FirstInvalid scans
 * with a fast path for ASCII. ValidUtf8 copies the valid prefix whole, then goes byte by byte: it
 * writes U+FFFD for each byte that starts no sequence and replaces or drops each NUL.
 * MakeValidUtf8 and IsValidUtf8 use FirstInvalid, so valid text is never copied. EncodeUtf8 goes
 * the other way, from a code point to bytes.
 */
#include "base/Utf8Text.h"

namespace {

constexpr uint32_t kMaxCodePoint = 0x10FFFF;
constexpr uint32_t kReplacement = 0xFFFD;
constexpr std::string_view kReplacementBytes = "\xEF\xBF\xBD";

// The length of the well-formed sequence at text[i], 0 when none starts there. A NUL counts as
// well-formed here; the callers decide about it.
size_t SequenceLength(std::string_view text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length;
    uint32_t cp;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    // Fewer bytes remain than the lead byte calls for, so the sequence is cut short at the end.
    if (text.size() - i < length) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits. Example: C3 A9 gives (0x03<<6)|0x29 = 0xE9.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and numbers past the Unicode range are not characters.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // kSmallest is indexed by length. For example, E0 80 80 decodes to 0, which is below 0x800, so
    // it is rejected as overlong.
    if (cp < kSmallest[length] || cp > kMaxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Where the first byte that needs replacing lies; text.size() when there is none.
size_t FirstInvalid(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        // Plain ASCII is nearly all there is: it needs no sequence check.
        if (const unsigned char c = static_cast<unsigned char>(text[i]); c != 0 && c < 0x80) {
            ++i;
            continue;
        }
        const size_t length = SequenceLength(text, i);
        // A NUL passes SequenceLength but is still reported here, so text holding a NUL counts as
        // invalid.
        if (length == 0 || text[i] == '\0') {
            return i;
        }
        i += length;
    }
    return text.size();
}

}  // namespace

std::string ValidUtf8(std::string_view text, NulCharacter nul) {
    size_t i = FirstInvalid(text);
    std::string out(text.substr(0, i));
    if (i == text.size()) {
        return out;
    }
    // Each replaced byte grows the output by two bytes.
    out.reserve(text.size() + 2 * kReplacementBytes.size());
    while (i < text.size()) {
        const size_t length = SequenceLength(text, i);
        if (length == 0) {
            out += kReplacementBytes;
            // Only one byte is skipped, so the next byte is checked afresh. For example, F0 41
            // gives U+FFFD and then 'A'.
            ++i;
        } else if (text[i] == '\0') {
            if (nul == NulCharacter::kReplace) {
                out += kReplacementBytes;
            }
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

bool MakeValidUtf8(std::string& text, NulCharacter nul) {
    if (FirstInvalid(text) == text.size()) {
        return false;
    }
    text = ValidUtf8(text, nul);
    return true;
}

bool IsValidUtf8(std::string_view text) {
    return FirstInvalid(text) == text.size();
}

size_t EncodeUtf8(uint32_t cp, char* out) {
    // An invalid code point is written as U+FFFD rather than refused, so every call writes between
    // one and four bytes.
    if (cp > kMaxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = kReplacement;
    }
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    // Example: 0x1F600 gives F0 9F 98 80.
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    char bytes[4];
    out.append(bytes, EncodeUtf8(cp, bytes));
}
