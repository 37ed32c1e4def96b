#pragma once

#include <map>
#include <string>

// The column table of a history list: titles (kept, never drawn) and widths, laid out from the
// left edge in index order, with or without a one-pixel gap after each column. One column is the
// flexible one: it takes whatever width the others leave.
class HistoryListColumns {
public:
    struct Column {
        std::string title;
        int width = 0;
    };

    HistoryListColumns(int flexibleColumn, bool gap) : flexible_(flexibleColumn), gap_(gap) {}

    void Add(int index, std::string title, int width) {
        columns_[index] = {std::move(title), width};
    }
    // The room a text column keeps after its widest text, so that the next column's text never
    // runs into it.
    static constexpr int kTextGap = 6;

    // The flexible column gets the client width less the widths of all other columns.
    void FitToWidth(int clientWidth);
    // The column becomes at least that wide (its widest text and the gap, in the list's font).
    void Widen(int index, int width);
    // The column becomes exactly that wide.
    void SetWidth(int index, int width);
    // A column whose content varies gets the width it wants, never less than least and never
    // more than half of the room it shares with the flexible column (least wins over the half);
    // the flexible column then takes the rest of the client width.
    void ShareWithFlexible(int index, int wanted, int least, int clientWidth);

    int Width(int index) const;
    // The cell's left and right edges (right exclusive).
    int Left(int index) const;
    int Right(int index) const { return Left(index) + Width(index); }
    int Count() const { return static_cast<int>(columns_.size()); }
    const std::map<int, Column>& Columns() const { return columns_; }

private:
    int flexible_;
    bool gap_;
    std::map<int, Column> columns_;
};
