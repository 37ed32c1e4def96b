#pragma once

#include "protocol/MethodTable.h"
#include "protocol/ResultResponseMethod.h"

// The answer to "beginfiletransfer": the id, then a boolean, true when the upload succeeded.
class FileTransferResponseMethod : public ResultResponseMethod {
public:
    FileTransferResponseMethod() : ResultResponseMethod(MethodIndex::FileTransfer) {}
};
