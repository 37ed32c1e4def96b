#pragma once

#include "protocol/MethodTable.h"
#include "protocol/SizeResponseMethod.h"

// The answer to "getglobalsd": the id, then the size in bytes of the speed-dial file (0: nothing to
// fetch).
class GlobalSpeedDialInfoResponseMethod : public SizeResponseMethod {
public:
    GlobalSpeedDialInfoResponseMethod() : SizeResponseMethod(MethodIndex::GetGlobalSpeedDialInfo) {}
};
