/*
 * Reads a sectioned configuration file once, in the constructor, into sections of name/value pairs
 * kept in file order. A cursor then walks the sections. GotoNextSection must be called before the
 * cursor points anywhere: until then, and after the last section, the name is empty and lookups
 * fail. A lookup scans the current section in order and answers the first match, so a repeated
 * entry name later in a section is never returned.
 */
#include "base/MultiSectionQvinistore.h"

#include <fstream>
#include <stdexcept>

#include "base/StringUtils.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

bool SameName(const std::string& a, const std::string& b, bool caseInsensitive) {
    return caseInsensitive ? StringUtils::EqualsIgnoringCase(a, b) : a == b;
}

}  // namespace

MultiSectionQvinistore::MultiSectionQvinistore(const std::string& path, bool caseInsensitive,
                                               bool keepQuotes, bool mustExist)
    : caseInsensitive_(caseInsensitive) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (mustExist) {
            throw std::runtime_error("cannot open " + path);
        }
        return;
    }
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first) {
            first = false;
            // Only the file's first line is checked for the mark.
            if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
                line.erase(0, 3);  // a UTF-8 byte-order mark
            }
        }
        // Views into the line, which lives until the next one is read: the kept parts are copied.
        const std::string_view text = StringUtils::Trimmed(line, kBlanks);
        if (text.empty() || text[0] == ';' || text[0] == '#') {
            continue;
        }
        // "[ a ]" gives the section name "a"; "[]" gives an empty name.
        if (text.front() == '[' && text.back() == ']') {
            sections_.push_back(Section{
                std::string(StringUtils::Trimmed(text.substr(1, text.size() - 2), kBlanks)), {}});
            continue;
        }
        const size_t equals = text.find('=');
        // Entries before any section header, and lines without '=', are dropped.
        if (equals == std::string_view::npos || sections_.empty()) {
            continue;
        }
        std::string name(StringUtils::Trimmed(text.substr(0, equals), kBlanks));
        std::string value(StringUtils::Trimmed(text.substr(equals + 1), kBlanks));
        // Quotes are removed after trimming, so blanks inside them stay: "  a " keeps its spaces.
        // A lone quote is too short to be stripped.
        if (!keepQuotes && value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        sections_.back().entries.emplace_back(std::move(name), std::move(value));
    }
    // Reaching the end sets failbit and eofbit, which is normal; only badbit means a read error.
    if (in.bad()) {
        throw std::runtime_error("cannot read " + path);
    }
}

bool MultiSectionQvinistore::GotoNextSection() {
    if (!started_) {
        started_ = true;
        current_ = 0;
    } else if (current_ < sections_.size()) {
        ++current_;
    }
    return current_ < sections_.size();
}

const std::string& MultiSectionQvinistore::GetSectionName() const {
    // Static, so the returned reference outlives the call.
    static const std::string kNone;
    return started_ && current_ < sections_.size() ? sections_[current_].name : kNone;
}

bool MultiSectionQvinistore::GetSectionEntry(const std::string& name, std::string& value) const {
    value.clear();
    if (!started_ || current_ >= sections_.size()) {
        return false;
    }
    for (const auto& [entry, text] : sections_[current_].entries) {
        if (SameName(entry, name, caseInsensitive_)) {
            value = text;
            return true;
        }
    }
    return false;
}

// An absent entry and an empty value both give empty text.
std::string MultiSectionQvinistore::GetSectionEntry(const std::string& name) const {
    std::string value;
    GetSectionEntry(name, value);
    return value;
}
