/*
 * Computes the widths and left edges of the history list's columns, where the flexible column
 * takes whatever width the others leave.
 */
#include "views/HistoryListColumns.h"

void HistoryListColumns::FitToWidth(int clientWidth) {
    int others = 0;
    for (const auto& [index, column] : columns_) {
        if (index != flexible_) {
            others += column.width;
        }
    }
    // The result goes negative when the other columns are wider than the client area.
    columns_[flexible_].width = clientWidth - others;
}

int HistoryListColumns::Width(int index) const {
    auto found = columns_.find(index);
    return found == columns_.end() ? 0 : found->second.width;
}

int HistoryListColumns::Left(int index) const {
    int left = 0;
    for (const auto& [i, column] : columns_) {
        if (i >= index) {
            break;
        }
        // Widths 80 and 60 at indices 0 and 1 with gap_ set give Left(2) = 81 + 61 = 142.
        left += column.width + (gap_ ? 1 : 0);
    }
    return left;
}
