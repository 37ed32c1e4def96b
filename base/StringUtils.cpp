/*
 * Small text helpers that keep no state: cutting tokens, checking numbers, lowering ASCII, filling
 * blanks and trimming, each working on its own arguments.
 */
#include "base/StringUtils.h"

namespace StringUtils {

// Example: with ',' as the delimiter, text "a,b" gives token "a" and leaves "b"; the next call
// gives "b" and empties the text; a third call returns false. With "a," the second call returns
// false, so the empty last field is never reported.
bool CutNextToken(std::string& text, std::string& token, char delimiter) {
    if (text.empty()) {
        token.clear();
        return false;
    }
    size_t at = text.find(delimiter);
    if (at == std::string::npos) {
        token = std::move(text);
        // A moved-from string has no set contents, so it is cleared to make it empty.
        text.clear();
    } else {
        token.assign(text, 0, at);
        text.erase(0, at + 1);
    }
    return true;
}

bool IsNumeric(const std::string& text, bool allowSign, bool allowDecimalPoint) {
    size_t i = 0;
    if (allowSign && i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (allowDecimalPoint && c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // At least one digit is needed, so "", "+" or "." alone gives false.
    return digits;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        c = LowerAscii(c);
    }
    return lowered;
}

std::string FillBlanks(std::string_view text, std::initializer_list<std::string> values) {
    return FillBlanks(text, std::span<const std::string>(values.begin(), values.size()));
}

// The text is walked once and a value's text is never scanned again. Example: "%s of %d%%" with
// {"3","5"} gives "3 of 5%". With only {"3"}, the "%d" stays as written, because the '%' is copied
// and the 'd' follows on the next pass.
std::string FillBlanks(std::string_view text, std::span<const std::string> values) {
    std::string filled;
    filled.reserve(text.size());
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 == text.size()) {
            filled += text[i];
            continue;
        }
        const char kind = text[i + 1];
        if (kind == '%') {
            filled += '%';
            ++i;
        } else if ((kind == 's' || kind == 'd') && next < values.size()) {
            filled += values[next++];
            ++i;
        } else {
            filled += '%';
        }
    }
    return filled;
}

std::string_view Trimmed(std::string_view text, std::string_view blanks) {
    const size_t first = text.find_first_not_of(blanks);
    // An empty or all-blank text has no first non-blank byte; otherwise a last one surely exists.
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace StringUtils
