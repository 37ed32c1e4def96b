#include "setup/ExtensionRowSource.h"

std::string ExtensionRowSource::GetCellText(int row, int column) const {
    if (row < 0 || row >= GetCount()) {
        return "Out of Bound";
    }
    return GetRow(row).GetColumnText(column);
}

bool CompareExtensionRows(const ExtensionRowSource& source, int a, int b, int column,
                          bool ascending) {
    // std::string compares its bytes as unsigned values: the order of the bytes themselves.
    const std::string first = source.GetCellText(a, column);
    const std::string second = source.GetCellText(b, column);
    return ascending ? first.compare(second) < 0 : second.compare(first) < 0;
}
