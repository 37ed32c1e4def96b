#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// "joincalls": joins two call legs into one conversation. Parameters: 1 string id = the first
// leg's call id; 2 string, the second leg's call id in decimal. UnjoinCallsMethod has the same
// parameters and setter.
class JoinCallsMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::JoinCalls;

    JoinCallsMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t firstCallId, uint64_t secondCallId);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnJoinCalls(id, second call id) when the second id is present.
    void execute(IRpcCallback& callback) override;

protected:
    explicit JoinCallsMethod(int methodIndex) : XmlRpcRequestMethod(methodIndex) {}

    bool HasSecondCallId() const { return secondCallId_ != nullptr; }
    uint64_t SecondCallId() const;

private:
    std::unique_ptr<XmlRpcValueString> secondCallId_;
};
