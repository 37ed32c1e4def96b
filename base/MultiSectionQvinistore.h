#pragma once

#include <string>
#include <utility>
#include <vector>

// A sectioned configuration file: "[name]" starts a section, "entry=value" lines belong to the
// section above them; blank lines and lines starting with ';' or '#' are skipped. Sections are
// kept in file order, and several may have the same name. Names and values are trimmed of
// blanks; a value in double quotes loses its quotes.
class MultiSectionQvinistore {
public:
    // Reads the file at once. caseInsensitive: entry names compare ignoring ASCII case.
    // keepQuotes: values keep surrounding double quotes. mustExist: a missing or unreadable file
    // throws std::runtime_error (otherwise it has no sections).
    explicit MultiSectionQvinistore(const std::string& path, bool caseInsensitive = false,
                                    bool keepQuotes = false, bool mustExist = false);

    // Moves to the next section (the first one on the first call); false after the last.
    bool GotoNextSection();
    const std::string& GetSectionName() const;
    // The entry's value in the current section; empty text when it has none.
    std::string GetSectionEntry(const std::string& name) const;
    bool GetSectionEntry(const std::string& name, std::string& value) const;
    size_t SectionCount() const { return sections_.size(); }

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };

    bool caseInsensitive_;
    std::vector<Section> sections_;
    size_t current_ = 0;
    bool started_ = false;
};
