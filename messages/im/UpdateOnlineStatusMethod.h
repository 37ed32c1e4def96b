#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// "onlinestatusupdate": sets an extension's presence status. Parameters: 1 string id = a new
// number; 2 string, the extension; 3 string, the status text ("Online", "Away", "DND" ...).
class UpdateOnlineStatusMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::UpdateOnlineStatus;

    UpdateOnlineStatusMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t id, const std::string& extension, const std::string& status);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnUpdateOnlineStatus(id, extension, status) when all are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> extension_;
    std::unique_ptr<XmlRpcValueString> status_;
};
