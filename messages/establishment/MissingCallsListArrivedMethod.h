#pragma once

#include "messages/establishment/CheckActiveCallsMethod.h"
#include "protocol/MethodTable.h"

// "missingcallslistarrived": the calls the exchange no longer has. Parameters: 1 string id;
// 2 array of strings, each a call id in decimal, optional on reading (a value of another type is
// dropped). Filled with CheckActiveCallsMethod's setter.
class MissingCallsListArrivedMethod : public CheckActiveCallsMethod {
public:
    static constexpr int kIndex = MethodIndex::MissingCallsListArrived;

    MissingCallsListArrivedMethod() : CheckActiveCallsMethod(kIndex) {}

    bool parseParams(XMLNavigator& nav) override;
    // OnMissingCallsListArrived(id, call ids) when id and array are present.
    void execute(IRpcCallback& callback) override;
};
