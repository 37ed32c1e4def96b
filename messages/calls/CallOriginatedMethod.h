#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/PartyInfo.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueStruct.h"

// "calloriginated": an extension places a call. Parameters: 1 struct with "Ext", "From", "To"
// and "Pattern" (strings); 2 string, the id. Its answer, CallOriginatedResponseMethod, accepts or
// declines; the console's own answer has no struct and so is never sent.
class CallOriginatedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::CallOriginated;

    CallOriginatedMethod() : XmlRpcRequestMethod(kIndex) {}

    // "From" is the caller as a SIP address when it has a SIP host, else "tel:" + number; "To"
    // the called party written by the given kind code (a pbx party without its name).
    bool SetParams(uint64_t id, int kind, const std::string& extension, const PartyInfo& caller,
                   const PartyInfo& called, const std::string& pattern);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnCallOriginated(id, Ext, caller, called, Pattern) when the struct holds the four strings
    // and both addresses parse.
    void execute(IRpcCallback& callback) override;

protected:
    explicit CallOriginatedMethod(int methodIndex) : XmlRpcRequestMethod(methodIndex) {}

    struct Origination {
        std::string extension;
        PartyInfo caller;
        PartyInfo called;
        std::string pattern;
    };
    // The struct's members in the order Ext, From, To, Pattern; false at the first one missing,
    // of another type or, for the addresses, not parsing.
    bool ReadOrigination(Origination& origination) const;

    std::unique_ptr<XmlRpcValueStruct> call_;
};
