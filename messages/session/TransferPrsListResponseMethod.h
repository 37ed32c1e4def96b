#pragma once

#include "protocol/MethodTable.h"
#include "protocol/ResultResponseMethod.h"

// The answer to "xferprslist": the id, then a boolean, true when the transfer succeeded.
class TransferPrsListResponseMethod : public ResultResponseMethod {
public:
    TransferPrsListResponseMethod() : ResultResponseMethod(MethodIndex::TransferPrsList) {}
};
