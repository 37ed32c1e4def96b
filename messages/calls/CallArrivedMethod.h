#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/PartyInfo.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueStruct.h"

// "process": the exchange offers a call. Parameters: 1 struct, the offer, with "Ext", "From",
// "To", "Contact" (the "From" text), and "OrigCallID" and "CallGUID" when set (all strings);
// 2 string, the id. Its answer, CallArrivedResponseMethod, accepts, declines or redirects the
// call; the console never answers an offer on its own.
class CallArrivedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::CallArrived;

    CallArrivedMethod() : XmlRpcRequestMethod(kIndex) {}

    // "From" is the caller formatted by the given kind code, "To" the called party as a SIP
    // address when it has a SIP host, else "tel:" + number; "OrigCallID" only when not 0,
    // "CallGUID" only when not empty.
    virtual bool setParams(uint64_t id, int kind, const std::string& extension,
                           const PartyInfo& caller, const PartyInfo& called, uint64_t origCallId,
                           const std::string& callGuid);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnCallArrived(id, caller, called, "OrigCallID" or 0, the "Ext" value as received (null when
    // missing), "CallGUID" or "") when "From" and "To" are strings that parse.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueStruct> offer_;
};
