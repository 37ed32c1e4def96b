#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/CsvDocumentRow.h"

enum CsvFieldDelimiter {
    CSV_FIELD_DELIMITER_COMMA = 0,
    CSV_FIELD_DELIMITER_SEMICOLON = 1,
    CSV_FIELD_DELIMITER_TAB = 2,
};

// A delimited text file read whole, then handed out record by record. Fields may be enclosed in
// the special token (the double quote unless set otherwise); inside such a field the delimiter
// and line breaks are plain text and a doubled token stands for one. Blanks around an unquoted
// field are dropped, empty lines are no records, a UTF-8 byte-order mark is skipped.
class CsvDocument {
public:
    CsvDocument() = default;
    ~CsvDocument() = default;
    CsvDocument(const CsvDocument&) = delete;
    CsvDocument& operator=(const CsvDocument&) = delete;

    void SetFieldDelimiter(CsvFieldDelimiter delimiter);
    void SetFieldSpecialToken(char token);

    // Reads the whole file; false when it cannot be read or parsed (nothing is kept then).
    bool Load(const std::string& path);
    // The same for text already in memory.
    bool LoadText(std::string_view text);

    // True while GetRow has another record to give.
    bool IsCsvRecordPresence() const;
    // Puts the next record into row; false when none is left.
    bool GetRow(CsvDocumentRow& row);

private:
    char delimiter_ = ',';
    char quote_ = '"';
    std::vector<std::vector<std::string>> records_;
    size_t next_ = 0;
};
