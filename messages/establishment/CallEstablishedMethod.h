#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "protocol/MethodTable.h"
#include "protocol/PartyInfo.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueArray.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"

// "callestablished": a call reached its party. Parameters: 1 string id; 2 int, the party's kind
// code; 3 string, the party's address text; 4 array of strings, optional; 5 string, optional.
// A value of another type in position 4 or 5 is dropped on reading and reading goes on.
class CallEstablishedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::CallEstablished;

    CallEstablishedMethod() : XmlRpcRequestMethod(kIndex) {}

    // The party is written by the kind code (AddressTextByKind); the texts, when there are any,
    // are appended to the array.
    virtual bool setParams(uint64_t id, int kind, const PartyInfo& party,
                           const std::vector<std::string>& texts, const std::string& text);

    // Needs id, kind, address and the last text.
    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnCallEstablished(id, kind, party, the array's strings, the last text or "") when id, kind
    // and address are present and the address parses.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueInt> kind_;
    std::unique_ptr<XmlRpcValueString> address_;
    std::unique_ptr<XmlRpcValueArray> texts_;
    std::unique_ptr<XmlRpcValueString> text_;
};
