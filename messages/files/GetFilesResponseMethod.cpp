/*
 * Flattens the file-name array of a reply into one string, placing a colon only between string
 * elements. For example, ["a", 7, "b"] gives "a:b", and a missing array gives an empty string.
 */
#include "messages/files/GetFilesResponseMethod.h"

#include "xmlrpc/XmlRpcValueString.h"

std::string GetFilesResponseMethod::JoinedNames() const {
    std::string names;
    if (!value_) {
        return names;
    }
    bool first = true;
    for (size_t i = 0; i < value_->Size(); ++i) {
        const auto* name = XmlRpcCast<XmlRpcValueString>(value_->At(i));
        if (name == nullptr) {
            continue;
        }
        if (!first) {
            names += ':';
        }
        names += name->Get();
        first = false;
    }
    return names;
}
