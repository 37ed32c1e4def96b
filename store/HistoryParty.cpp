#include "store/HistoryParty.h"

#include <algorithm>

namespace {

void Trim(std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    size_t last = text.find_last_not_of(" \t");
    text = text.substr(first, last - first + 1);
}

std::string UpTo(const std::string& text, char stop) {
    size_t at = text.find(stop);
    return at == std::string::npos ? text : text.substr(0, at);
}

}  // namespace

void HistoryParty::Parse() {
    if (storedText.empty()) {
        return;
    }
    size_t quote = storedText.rfind('"');
    if (quote != std::string::npos) {
        name = quote > 0 ? storedText.substr(1, quote - 1) : std::string();
        address = storedText.substr(quote + 1);
    } else {
        address = storedText;
    }
    std::erase_if(address, [](char c) { return c == '<' || c == '>'; });
    Trim(address);
    // Blanks before a parenthesised tail would otherwise stay in the stored text.
    address = UpTo(address, '(');
    Trim(address);
    userPart = UpTo(address, '@');
    address = UpTo(address, ':');
    if (address.find('@') != std::string::npos) {
        shortNumber = UpTo(address, '@');
    }
    storedText = name.empty() ? address : "\"" + name + "\" " + address;
}
