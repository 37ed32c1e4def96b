#pragma once

#include <string>

// One feature code of the exchange.
struct ProgKey {
    std::string name;
    std::string code;  // dialled on the exchange
    std::string statusText;
    int kind = 0;

    bool operator==(const ProgKey&) const = default;
};
