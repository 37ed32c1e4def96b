#pragma once

#include "protocol/MethodTable.h"
#include "protocol/SizeResponseMethod.h"

// The answer to "getprslist": the id, then the size in bytes of the presence-status file (0:
// nothing to fetch).
class PrsListInfoResponseMethod : public SizeResponseMethod {
public:
    PrsListInfoResponseMethod() : SizeResponseMethod(MethodIndex::GetPrsListInfo) {}
};
