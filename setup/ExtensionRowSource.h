#pragma once

#include <string>
#include <vector>

#include "setup/ExtensionRow.h"

// The rows an extension list shows, owned by its page or dialog; the list only reads them.
class ExtensionRowSource {
public:
    void Add(ExtensionRow row) { rows_.push_back(std::move(row)); }
    // Gives one row new texts (a renamed extension); an index outside the rows changes nothing.
    void Replace(int index, ExtensionRow row) {
        if (index >= 0 && index < GetCount()) {
            rows_[static_cast<size_t>(index)] = std::move(row);
        }
    }
    void Clear() { rows_.clear(); }
    int GetCount() const { return static_cast<int>(rows_.size()); }
    const ExtensionRow& GetRow(int index) const { return rows_[static_cast<size_t>(index)]; }

    // The text of a cell; empty for a column other than 0 to 2, "Out of Bound" for a row past
    // the end.
    std::string GetCellText(int row, int column) const;

private:
    std::vector<ExtensionRow> rows_;
};

// Whether row a comes before row b in a column: the texts compared byte by byte, case
// counting; descending reverses the comparison.
bool CompareExtensionRows(const ExtensionRowSource& source, int a, int b, int column,
                          bool ascending);
