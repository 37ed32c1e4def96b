#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "messages/calls/CallOriginatedMethod.h"
#include "protocol/MethodTable.h"

// "calloriginatedex": "calloriginated" with the number as dialled in a further member,
// "DialedNumber". Its answer, CallOriginatedExResponseMethod, may also redirect.
class CallOriginatedExMethod : public CallOriginatedMethod {
public:
    static constexpr int kIndex = MethodIndex::CallOriginatedEx;

    CallOriginatedExMethod() : CallOriginatedMethod(kIndex) {}

    // As CallOriginatedMethod::SetParams, then "DialedNumber".
    bool SetParams(uint64_t id, int kind, const std::string& extension, const PartyInfo& caller,
                   const PartyInfo& called, const std::string& pattern,
                   const std::string& dialedNumber);

    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnCallOriginatedEx(id, Ext, caller, called, Pattern, DialedNumber) under the conditions of
    // "calloriginated" and with "DialedNumber" a string.
    void execute(IRpcCallback& callback) override;
};
