/*
 * Maps column indexes 0, 1 and 2 to a row's extension, name and type, and to their titles.
 */
#include "setup/ExtensionRow.h"

const std::string& ExtensionRow::GetColumnText(int column) const {
    // This is a static string, so the reference returned for any other column stays valid after
    // the call.
    static const std::string empty;
    switch (column) {
        case 0:
            return extension;
        case 1:
            return name;
        case 2:
            return type;
        default:
            return empty;
    }
}

std::string ExtensionRow::GetColumnTitle(int column) {
    switch (column) {
        case 0:
            return "Extension";
        case 1:
            return "Name";
        case 2:
            return "Type";
        default:
            return {};
    }
}
