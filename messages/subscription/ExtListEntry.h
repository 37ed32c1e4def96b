#pragma once

#include <cstdint>
#include <string>

// One extension of the exchange's extension list ("extlistarrived").
struct ExtListEntry {
    // The extension type of an entry that never stated one: an ordinary user extension.
    static constexpr int32_t kDefaultType = 1;

    std::string ext;
    std::string display;
    std::string sipAddress;
    int32_t line = -1;
    int32_t type = kDefaultType;

    bool operator==(const ExtListEntry&) const = default;
};
