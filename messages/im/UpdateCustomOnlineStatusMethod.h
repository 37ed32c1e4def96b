#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// "updatecustomps": sets, or reports, the custom status note of an extension for one presence
// status. Parameters: 1 string id = a new number; 2 string, the extension; 3 string, the status
// text the note belongs to; 4 string, the note.
class UpdateCustomOnlineStatusMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::UpdateCustomOnlineStatus;

    UpdateCustomOnlineStatusMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t id, const std::string& extension, const std::string& status,
                   const std::string& note);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnUpdateCustomOnlineStatus(id, extension, status, note) when all are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> extension_;
    std::unique_ptr<XmlRpcValueString> status_;
    std::unique_ptr<XmlRpcValueString> note_;
};
