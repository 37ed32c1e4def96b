#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Escapes a text for an XML element: "&", "<" and ">" become entities and a carriage return
// becomes "&#13;" (a raw CR LF CR LF inside a text would end the document early at the peer).
// Quotes pass unchanged.
void EscapeXmlText(std::string& text);

// The same, appended to out without touching the source text.
void AppendEscapedXmlText(std::string& out, std::string_view text);

// The length of the text once escaped, without escaping it.
size_t EscapedXmlTextSize(std::string_view text);

// Decodes the references of an XML text in one pass, as XML reads them: the five predefined
// entities ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;") and character references, decimal
// ("&#233;") and hexadecimal ("&#xE9;"), which become UTF-8. What a reference stands for is not
// read again: "&amp;lt;" reads as "&lt;". "&amp" and "&lt" without their semicolon read as "&"
// and "<", as the exchange's writers have always been read. Anything else after an "&" (an
// unknown name, a reference to NUL, a surrogate, U+FFFE, U+FFFF or past U+10FFFF, a number without
// its semicolon) names no character and stays as it is. Runs in time linear in the text's length.
void UnescapeXmlText(std::string& text);

inline constexpr uint32_t kLargestCodePoint = 0x10FFFF;

// A numeric character reference as it stands after its "&": "#", a mark of hexadecimal (one of
// hexMarks) or none, the digits, and ";" when it ends there. What each reader makes of one that
// is unfinished or names no character is its own rule; the reading is one.
struct NumericReference {
    size_t length = 0;  // the bytes it takes, its ";" included; 0 when rest holds no "#"
    size_t digits = 0;
    uint32_t code = 0;   // past kLargestCodePoint it only stays past it
    bool hex = false;    // a hexadecimal mark came after the "#"
    bool ended = false;  // a ";" follows the digits
};
NumericReference ReadNumericReference(std::string_view rest, std::string_view hexMarks);
