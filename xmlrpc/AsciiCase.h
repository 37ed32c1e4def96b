#pragma once

#include <string_view>

#include "base/StringUtils.h"

// Protocol names (elements, members, wire names) compare ignoring ASCII letter case only; other
// bytes must be equal. The protocol's names for the comparisons of the base library.
inline char AsciiLower(char c) {
    return StringUtils::LowerAscii(c);
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    return StringUtils::EqualsIgnoringCase(a, b);
}

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return StringUtils::StartsWithIgnoringCase(text, prefix);
}
