#pragma once

#include "protocol/MethodTable.h"
#include "protocol/ResultResponseMethod.h"

// The answer to "deletefile": the id, then a boolean, true when the file was deleted.
class FileDeleteResponseMethod : public ResultResponseMethod {
public:
    FileDeleteResponseMethod() : ResultResponseMethod(MethodIndex::FileDelete) {}
};
