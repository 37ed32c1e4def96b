#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/PartyInfo.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"

// "createcall": has the exchange create a call leg. The id is also the new leg's call id.
// Parameters: 1 string id; 2 string originator ("system" from the console); 3 string destination
// address; then, each written only when present (texts only when not empty): 4 caller display
// name, 5 caller number, 6 int service type, 7 further text, 8 int further number, 9 and 10
// further texts. A reader takes positions 4 to 10 strictly in order, so a gap left by an empty
// text shifts what follows; the exchange link always fills 4 and 5 to avoid that.
class CreateCallMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::CreateCall;

    CreateCallMethod() : XmlRpcRequestMethod(kIndex) {}

    // False, with positions 2 to 5 left unset so nothing can be written, when the destination
    // cannot be formatted. The service type is kept when not 0 or when a further text is given.
    bool SetParams(uint64_t callId, const std::string& originator, const PartyInfo& destination,
                   const std::string& callerName, const std::string& callerNumber, int serviceType,
                   const std::string& furtherText);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnCreateCall(id, originator, destination, caller name, caller number, service type,
    // position-8 number, position-9, -10 and -7 texts); missing texts are empty, numbers 0. A
    // destination that does not parse passes only the originator; without originator or
    // destination everything is empty.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> originator_;
    std::unique_ptr<XmlRpcValueString> destination_;
    std::unique_ptr<XmlRpcValueString> callerName_;
    std::unique_ptr<XmlRpcValueString> callerNumber_;
    std::unique_ptr<XmlRpcValueInt> serviceType_;
    std::unique_ptr<XmlRpcValueString> text7_;
    std::unique_ptr<XmlRpcValueInt> number8_;
    std::unique_ptr<XmlRpcValueString> text9_;
    std::unique_ptr<XmlRpcValueString> text10_;
};
