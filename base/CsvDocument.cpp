/*
 * Parses delimited text with libcsv into records held in memory, then hands them out one at a
 * time. Load reads the file's bytes and passes them to LoadText, which drops a UTF-8 byte-order
 * mark, runs the parser with the set delimiter and quote, and keeps the records only when the
 * whole text parsed and finished; the two callbacks add fields to the current record and close it.
 * GetRow moves each record out and advances next_, so each is given once.
 */
#include "base/CsvDocument.h"

#include <csv.h>

#include <fstream>
#include <iterator>

namespace {

struct ParseState {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields;
};

void OnField(void* data, size_t length, void* user) {
    auto* state = static_cast<ParseState*>(user);
    // A null data pointer from the parser becomes an empty field rather than a string built from
    // null.
    state->fields.emplace_back(data ? static_cast<const char*>(data) : "", data ? length : 0);
}

void OnRecordEnd(int, void* user) {
    auto* state = static_cast<ParseState*>(user);
    // Moving the fields out leaves the vector in an unspecified state, so it is cleared for the
    // next record.
    state->records.push_back(std::move(state->fields));
    state->fields.clear();
}

}  // namespace

void CsvDocument::SetFieldDelimiter(CsvFieldDelimiter delimiter) {
    switch (delimiter) {
        case CSV_FIELD_DELIMITER_SEMICOLON:
            delimiter_ = ';';
            break;
        case CSV_FIELD_DELIMITER_TAB:
            delimiter_ = '\t';
            break;
        default:
            delimiter_ = ',';
            break;
    }
}

void CsvDocument::SetFieldSpecialToken(char token) {
    quote_ = token;
}

bool CsvDocument::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        records_.clear();
        next_ = 0;
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        records_.clear();
        next_ = 0;
        return false;
    }
    return LoadText(text);
}

bool CsvDocument::LoadText(std::string_view text) {
    records_.clear();
    next_ = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    csv_parser parser;
    if (csv_init(&parser, 0) != 0) {
        return false;
    }
    csv_set_delim(&parser, static_cast<unsigned char>(delimiter_));
    csv_set_quote(&parser, static_cast<unsigned char>(quote_));
    ParseState state;
    bool ok =
        csv_parse(&parser, text.data(), text.size(), OnField, OnRecordEnd, &state) == text.size();
    ok = ok && csv_fini(&parser, OnField, OnRecordEnd, &state) == 0;
    csv_free(&parser);
    if (!ok) {
        return false;
    }
    records_ = std::move(state.records);
    return true;
}

bool CsvDocument::IsCsvRecordPresence() const {
    return next_ < records_.size();
}

bool CsvDocument::GetRow(CsvDocumentRow& row) {
    if (next_ >= records_.size()) {
        return false;
    }
    row.fields_ = std::move(records_[next_++]);
    return true;
}
