#pragma once

#include <cstddef>
#include <ctime>
#include <string>

// The texts of a sign-in: the exchange recomputes the digest from the user name, the password it
// keeps, the time text that travels with the request and the client identifier, so the password
// itself never crosses the link.
namespace LoginDigest {

// Longest time text kept; strftime gets this many bytes, terminator included.
inline constexpr size_t kTimeTextSize = 128;

// The local time of `when` as "%a %b %d %H:%M:%S %Y" with English day and month names, whatever
// locale the process runs in (the exchange parses it in the C locale). Empty when the time
// cannot be converted.
std::string TimeText(std::time_t when);

// MD5 over user name, password, time text and kClientIdentifier, joined without separators, as
// 32 lower-case hexadecimal characters. Empty only when the digest cannot be computed.
std::string Compute(const std::string& user, const std::string& password,
                    const std::string& timeText);

}  // namespace LoginDigest
