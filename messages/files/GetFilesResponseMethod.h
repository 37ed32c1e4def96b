#pragma once

#include <string>

#include "protocol/MethodTable.h"
#include "protocol/ValueResponseMethod.h"
#include "xmlrpc/XmlRpcValueArray.h"

// The answer to "getfileslist": the id, then an array with the names of the stored files.
class GetFilesResponseMethod : public ValueResponseMethod<XmlRpcValueArray> {
public:
    GetFilesResponseMethod() : ValueResponseMethod(MethodIndex::GetFiles) {}

    // The string elements joined by ":" (elements of other types are left out), as the waiting
    // requester takes them.
    std::string JoinedNames() const;
};
