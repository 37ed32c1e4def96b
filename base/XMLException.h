#pragma once

#include <stdexcept>
#include <string>

// Raised by the XML reader on malformed input. Only the protocol's element check and the exchange
// client's parse of a received document catch it.
class XMLException : public std::runtime_error {
public:
    explicit XMLException(const std::string& what) : std::runtime_error(what) {}
};
