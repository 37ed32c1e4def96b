#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueInt.h"

// "callstatechanged": the exchange reports a call leg's new state. Parameters: 1 string id = call
// id; 2 int, the new state (LegState numbering); 3 int, optional: the error code, meaningful with
// state 6 (Error).
class CallStateChangedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::CallStateChanged;

    CallStateChangedMethod() : XmlRpcRequestMethod(kIndex) {}

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnCallStateChanged(id, state, error code or 0) when the state is present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueInt> state_;
    std::unique_ptr<XmlRpcValueInt> errorCode_;
};
