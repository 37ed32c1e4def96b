/*
 * Reduces a writer job's (index, row id) pairs either to the smallest id, which is reported to the
 * clearing, or to the largest id.
 */
#include "history/HistoryJobRows.h"

#include <algorithm>

#include "history/HistoryTableClearing.h"
#include "store/StoreNames.h"

void NoteRowsWritten(HistoryTableClearing& clearing, int tableIndex,
                     const std::vector<std::pair<size_t, uint64_t>>& written) {
    uint64_t first = 0;
    for (const auto& row : written) {
        // Zero means none seen yet, so ids 7, 3, 9 give 3, and empty input reports nothing.
        first = first == 0 ? row.second : std::min(first, row.second);
    }
    if (first != 0) {
        clearing.RowsWritten(GetTableName(tableIndex), static_cast<int64_t>(first));
    }
}

uint64_t LastRow(const std::vector<std::pair<size_t, uint64_t>>& written) {
    uint64_t last = 0;
    for (const auto& row : written) {
        last = std::max(last, row.second);
    }
    return last;
}
