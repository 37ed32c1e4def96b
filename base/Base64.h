#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Base64 of the standard alphabet with padding and without line breaks, on OpenSSL's coder: the
// one of the process, for sealed secrets, the profile's key, the update description and tests.
// Any thread.
namespace Base64 {

std::string Encode(const void* data, size_t size);
std::string Encode(const std::string& bytes);

// Strict: whole groups of four characters of the alphabet, "=" only as the last group's padding.
// False (and bytes empty) for anything else.
bool Decode(const std::string& text, std::string& bytes);

}  // namespace Base64
