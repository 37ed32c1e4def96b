/*
 * Splits one party's stored history text into name, address, user part and short number, then
 * writes the text back in its normal form. Two small string_view helpers trim and cut the text
 * without copying it.
 */
#include "store/HistoryParty.h"

#include <string_view>

namespace {

// Strips blanks and tabs from both ends; a text of nothing but blanks gives an empty view.
std::string_view Trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string_view UpTo(std::string_view text, char stop) {
    return text.substr(0, text.find(stop));
}

}  // namespace

void HistoryParty::Parse(EntityDecoder decode) {
    if (storedText.empty()) {
        return;
    }
    std::string_view stored(storedText);
    std::string_view rest = stored;
    // The last quote ends the name, and the text is taken to begin with a quote, so the name runs
    // from index 1 up to that quote.
    size_t quote = stored.rfind('"');
    if (quote != std::string_view::npos) {
        name.assign(quote > 0 ? stored.substr(1, quote - 1) : std::string_view());
        if (decode != nullptr) {
            std::string decoded;
            decode(name, decoded);
            name = std::move(decoded);
        }
        rest = stored.substr(quote + 1);
    }
    std::string cleaned;
    if (rest.find_first_of("<>") != std::string_view::npos) {
        cleaned.reserve(rest.size());
        for (char c : rest) {
            if (c != '<' && c != '>') {
                cleaned += c;
            }
        }
        rest = cleaned;
    }
    // Blanks before a parenthesised tail would otherwise stay in the stored text.
    std::string_view view = Trimmed(UpTo(Trimmed(rest), '('));
    // Example: "Ann" <101@host:5060> (work) leaves 101@host:5060 here, which gives user part 101,
    // short number 101 and address 101@host.
    userPart.assign(UpTo(view, '@'));
    view = UpTo(view, ':');
    if (view.find('@') != std::string_view::npos) {
        shortNumber.assign(UpTo(view, '@'));
    }
    address.assign(view);
    if (name.empty()) {
        storedText = address;
    } else {
        std::string normal;
        normal.reserve(name.size() + address.size() + 3);
        normal += '"';
        normal += name;
        normal += "\" ";
        normal += address;
        storedText = std::move(normal);
    }
}
