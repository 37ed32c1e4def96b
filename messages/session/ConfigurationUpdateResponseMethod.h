#pragma once

#include "protocol/MethodTable.h"
#include "protocol/ResultResponseMethod.h"

// The answer to "configurationupdate": the id, then a boolean, true when the update was taken.
class ConfigurationUpdateResponseMethod : public ResultResponseMethod {
public:
    ConfigurationUpdateResponseMethod() : ResultResponseMethod(MethodIndex::ConfigurationUpdate) {}
};
