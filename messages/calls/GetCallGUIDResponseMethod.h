#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcResponseMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// The answer to "getcallguid": 1 string id; 2 string, the call's GUID. Both are required for
// writing and reading. Executing it reports nothing; the requester reads the GUID.
class GetCallGUIDResponseMethod : public XmlRpcResponseMethod {
public:
    GetCallGUIDResponseMethod() : XmlRpcResponseMethod(MethodIndex::GetCallGUID) {}

    bool SetParams(uint64_t id, const std::string& guid);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;

    bool HasGuid() const { return guid_ != nullptr; }
    std::string GetGuid() const { return guid_ ? guid_->Get() : std::string(); }

private:
    std::unique_ptr<XmlRpcValueString> guid_;
};
