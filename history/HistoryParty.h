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

    // Turns the character references of a text from the exchange into UTF-8 (the call layer's
    // DecodeHtmlEntities); output is the input unchanged when there is nothing to decode.
    using EntityDecoder = bool (*)(const std::string& input, std::string& output);

    // Derives name, address, user part and short number from the stored text and writes the
    // stored text again in its normal form; with a decoder the name's character references are
    // decoded first. Nothing happens for an empty stored text.
    void Parse(EntityDecoder decode = nullptr);
    // Empties what Parse derives; the stored text stays, so that the party can be read again.
    void ClearParsed();
    // Every text as valid UTF-8 (see base/Utf8Text.h): a party from outside is kept only so.
    void MakeTextsValid();
};
