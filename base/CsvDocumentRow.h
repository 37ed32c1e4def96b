#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One record of a delimited text file, as CsvDocument::GetRow hands it out.
class CsvDocumentRow {
public:
    CsvDocumentRow() = default;
    ~CsvDocumentRow() = default;

    // The number of fields. A record with more fields than 16 bits can count reports the largest
    // count, so a caller that refuses long records never takes such a record for a short one.
    uint16_t GetFieldsCount() const;
    // The field's text; empty for a field the record does not have.
    std::string GetField(size_t index) const;

private:
    friend class CsvDocument;
    std::vector<std::string> fields_;
};
