#pragma once

#include <string>
#include <string_view>

// Splitting and joining SIP addresses (RFC 3261 name-addr and addr-spec forms):
//   ["display name"] <sip:[user@]host[:port][;params][?headers]>[;header-params]
//   sip:[user@]host[:port][;params][?headers]
//
// The "remainder" is everything of the address after the host, inside the angle brackets; when
// header parameters follow the closing bracket, the remainder carries them after a ">", so that
// MergeSIPAddressEx puts them back outside the brackets. Parsing a merged address gives back the
// same four parts. A quoted display name is returned without its quotes and escapes. A display
// name that is no sound quoted string (a quote inside it without its backslash, or one never
// closed, as some exchanges write names that hold quotes) is returned as it was sent: the text
// before the URI's bracket without the quotes that enclose it, its escapes kept.

// Splits a SIP address into display name, user, host and remainder. False (outputs cleared) when
// the text is not a SIP address: no "sip:" scheme, no host, unbalanced brackets, a quote never
// closed without a bracketed URI after it. The address may be a view into the text of an output.
bool ParseSIPAddressEx(std::string_view address, std::string& displayName, std::string& user,
                       std::string& host, std::string& remainder);
inline bool ParseSIPAddressEx(const std::string& address, std::string& displayName,
                              std::string& user, std::string& host, std::string& remainder) {
    return ParseSIPAddressEx(std::string_view(address), displayName, user, host, remainder);
}
inline bool ParseSIPAddressEx(const char* address, std::string& displayName, std::string& user,
                              std::string& host, std::string& remainder) {
    return ParseSIPAddressEx(std::string_view(address), displayName, user, host, remainder);
}

// Joins the four parts into one address. The name-addr form is used when there is a display name
// or header parameters; the display name is always quoted. False when the host is empty.
bool MergeSIPAddressEx(std::string& address, const std::string& displayName,
                       const std::string& user, const std::string& host,
                       const std::string& remainder);

// Splits a SIP address into display name, user, host and port (the port text without its colon,
// empty when none is given). With acceptWithoutScheme set, an address written without "sip:"
// (for example "201@pbx.local" or "Desk <201@pbx.local>") is read as if it had one.
bool ParseSIPAddress(std::string_view address, std::string& displayName, std::string& user,
                     std::string& host, std::string& port, bool acceptWithoutScheme);
inline bool ParseSIPAddress(const std::string& address, std::string& displayName, std::string& user,
                            std::string& host, std::string& port, bool acceptWithoutScheme) {
    return ParseSIPAddress(std::string_view(address), displayName, user, host, port,
                           acceptWithoutScheme);
}
inline bool ParseSIPAddress(const char* address, std::string& displayName, std::string& user,
                            std::string& host, std::string& port, bool acceptWithoutScheme) {
    return ParseSIPAddress(std::string_view(address), displayName, user, host, port,
                           acceptWithoutScheme);
}
