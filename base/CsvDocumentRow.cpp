/*
 * Read-only access to one record's fields: the count saturates at 65535 and a missing index yields
 * empty text.
 */
#include "base/CsvDocumentRow.h"

#include <limits>

uint16_t CsvDocumentRow::GetFieldsCount() const {
    constexpr size_t kMost = std::numeric_limits<uint16_t>::max();
    return static_cast<uint16_t>(fields_.size() < kMost ? fields_.size() : kMost);
}

std::string CsvDocumentRow::GetField(size_t index) const {
    return index < fields_.size() ? fields_[index] : std::string();
}
