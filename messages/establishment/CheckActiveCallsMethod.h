#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueArray.h"

// "checkactivecalls": the exchange asks which of its calls the client still knows. Parameters:
// 1 string id, optional on reading (an empty first "param" stands for no id); 2 array of strings,
// each a call id in decimal, optional on reading (a value of another type is dropped). Writing
// needs both.
class CheckActiveCallsMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::CheckActiveCalls;

    CheckActiveCallsMethod() : XmlRpcRequestMethod(kIndex) {}

    // Sets the id and appends one decimal text per call id, in order.
    virtual bool setParams(uint64_t id, const std::vector<uint64_t>& callIds);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnCheckActiveCalls(id, call ids) when id and array are present.
    void execute(IRpcCallback& callback) override;

protected:
    explicit CheckActiveCallsMethod(int methodIndex) : XmlRpcRequestMethod(methodIndex) {}

    // The array's string elements read as call ids, in order; other elements are skipped.
    std::vector<uint64_t> CallIds() const;

    std::unique_ptr<XmlRpcValueArray> callIds_;
};
