#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Text that came from outside (the exchange, other parties, files) is only shown and stored as
// valid UTF-8: every byte that starts no well-formed sequence (a stray continuation byte, an
// overlong form, a surrogate, a number past U+10FFFF, a sequence cut short) becomes U+FFFD, one
// replacement per byte. A NUL would cut the text short in every C string it passes through, so
// it is replaced as well, or left out when the caller asks so.
enum class NulCharacter { kReplace, kDrop };

// The text as valid UTF-8 without NUL characters.
std::string ValidUtf8(std::string_view text, NulCharacter nul = NulCharacter::kReplace);
// Makes the text valid in place; false when it already was (nothing changed).
bool MakeValidUtf8(std::string& text, NulCharacter nul = NulCharacter::kReplace);
// True when the text is valid UTF-8 and holds no NUL.
bool IsValidUtf8(std::string_view text);

// The code point in UTF-8; a surrogate or a number past U+10FFFF gives U+FFFD.
void AppendUtf8(std::string& out, uint32_t codePoint);
// The same, written at out (room for four bytes); returns how many bytes it took.
size_t EncodeUtf8(uint32_t codePoint, char* out);
