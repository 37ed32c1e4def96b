#pragma once

// The text the exchange expects at the end of the sign-in digest, after user name, password and
// time text. The exchange recomputes the digest with the same text, so both ends must agree on
// it byte for byte; the test exchange reads it from this very line.
inline constexpr char kClientIdentifier[] = "HalyxConsole-Pro-1.0";
