#pragma once

#include <string>

// One dial routing rule: a dialled number matching pattern loses its first `discard` symbols and
// gets prefix and suffix.
struct RoutingRule {
    std::string pattern;
    int discard = 0;
    std::string prefix;
    std::string suffix;
    std::string description;

    bool operator==(const RoutingRule&) const = default;
};
