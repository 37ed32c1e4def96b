#pragma once

#include "protocol/MethodTable.h"
#include "protocol/ResultResponseMethod.h"

// The answer to "transferglobalsd": the id, then a boolean, true when the transfer succeeded.
class GlobalSpeedDialResponseMethod : public ResultResponseMethod {
public:
    GlobalSpeedDialResponseMethod() : ResultResponseMethod(MethodIndex::TransferGlobalSpeedDial) {}
};
