#include "history/HistoryParty.h"

#include <algorithm>
#include <string_view>

#include "base/StringUtils.h"
#include "base/Utf8Text.h"

namespace {

inline std::string_view UpTo(std::string_view text, char stop) {
    return text.substr(0, text.find(stop));
}

// Whether text is already "\"name\" address".
bool IsQuotedForm(std::string_view text, std::string_view name, std::string_view address) {
    return text.size() == name.size() + address.size() + 3 && text.front() == '"' &&
           text.substr(1, name.size()) == name && text.substr(1 + name.size(), 2) == "\" " &&
           text.substr(3 + name.size()) == address;
}

}  // namespace

void HistoryParty::Parse(EntityDecoder decode) {
    if (storedText.empty()) {
        return;
    }
    std::string_view stored(storedText);
    std::string_view rest = stored;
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
    if (std::any_of(rest.begin(), rest.end(), [](char c) { return c == '<' || c == '>'; })) {
        cleaned.reserve(rest.size());
        for (char c : rest) {
            if (c != '<' && c != '>') {
                cleaned += c;
            }
        }
        rest = cleaned;
    }
    // Blanks before a parenthesised tail would otherwise stay in the stored text.
    std::string_view view = StringUtils::Trimmed(UpTo(StringUtils::Trimmed(rest), '('));
    // The user part and the short number both end at the first "@"; the short number only when
    // that "@" lies before the first ":".
    const size_t at = view.find('@');
    userPart.assign(view.substr(0, at));
    view = UpTo(view, ':');
    if (at < view.size()) {
        shortNumber.assign(view.substr(0, at));
    }
    address.assign(view);
    // A text this store wrote is in its normal form already (every loaded row is): it stays as
    // it is rather than being written anew.
    if (name.empty()) {
        if (storedText != address) {
            storedText = address;
        }
    } else if (!IsQuotedForm(storedText, name, address)) {
        std::string normal;
        normal.reserve(name.size() + address.size() + 3);
        normal += '"';
        normal += name;
        normal += "\" ";
        normal += address;
        storedText = std::move(normal);
    }
}

void HistoryParty::ClearParsed() {
    name.clear();
    address.clear();
    userPart.clear();
    shortNumber.clear();
}

void HistoryParty::MakeTextsValid() {
    for (std::string* text : {&name, &address, &storedText, &userPart, &shortNumber}) {
        MakeValidUtf8(*text);
    }
}
