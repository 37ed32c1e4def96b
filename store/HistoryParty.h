#pragma once

#include <string>

// One side of a call or message as the history keeps it.
struct HistoryParty {
    std::string name;
    std::string address;
    std::string storedText;  // as kept in history.db: "\"name\" address", or the address alone
    std::string userPart;
    std::string shortNumber;

    bool operator==(const HistoryParty&) const = default;
};
