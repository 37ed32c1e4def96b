/*
 * Keeps a history list's column widths in a map ordered by column index, and derives the flexible
 * column's width and each column's left edge from them.
 */
#include "lists/HistoryListColumns.h"

#include <algorithm>

void HistoryListColumns::FitToWidth(int clientWidth) {
    int others = 0;
    for (const auto& [index, column] : columns_) {
        if (index != flexible_) {
            others += column.width;
        }
    }
    // Example: a client width of 500 and other columns of 120 and 80 give the flexible column 300.
    columns_[flexible_].width = clientWidth - others;
}

void HistoryListColumns::Widen(int index, int width) {
    auto found = columns_.find(index);
    if (found != columns_.end() && found->second.width < width) {
        found->second.width = width;
    }
}

void HistoryListColumns::SetWidth(int index, int width) {
    auto found = columns_.find(index);
    if (found != columns_.end()) {
        found->second.width = width;
    }
}

void HistoryListColumns::ShareWithFlexible(int index, int wanted, int least, int clientWidth) {
    auto found = columns_.find(index);
    if (found == columns_.end() || index == flexible_) {
        return;
    }
    int room = clientWidth;
    for (const auto& [i, column] : columns_) {
        if (i != index && i != flexible_) {
            room -= column.width;
        }
    }
    // Example: client 500 and other fixed columns of 100 leave room 400; wanted 300 and least 80
    // give max(80, min(300, 200)) = 200, and FitToWidth then leaves 200 for the flexible column.
    found->second.width = std::max(least, std::min(wanted, room / 2));
    FitToWidth(clientWidth);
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
        // Widths are summed in index order up to the first index not below the one asked; with the
        // gap, columns of 100 and 50 put the next column's left edge at 152.
        left += column.width + (gap_ ? 1 : 0);
    }
    return left;
}
