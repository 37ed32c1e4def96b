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

    // Derives name, address, user part and short number from the stored text and writes the
    // stored text again in its normal form. Nothing happens for an empty stored text.
    void Parse();
};
