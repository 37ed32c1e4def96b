#pragma once

#include <string>

// One row of an extension list: number, name and type name.
struct ExtensionRow {
    std::string extension;
    std::string name;
    std::string type;

    // Column 0, 1 or 2's text; empty for another column.
    const std::string& GetColumnText(int column) const;
    // The title of column 0, 1 or 2: "Extension", "Name", "Type"; empty for another column.
    static std::string GetColumnTitle(int column);
};
