#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "protocol/MethodTable.h"
#include "protocol/PartyInfo.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueStruct.h"

// "redirectcall": redirects an offered call. Parameters: 1 string id = the offered call's id;
// 2 struct with "target" (array of address strings), "callerid" and "displayname" (strings, only
// when not empty).
class RedirectCallMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::RedirectCall;

    RedirectCallMethod() : XmlRpcRequestMethod(kIndex) {}

    // Consumes the targets (the list is empty afterwards). False with nothing set when there are
    // none; a target that cannot be formatted is left out.
    bool SetParams(uint64_t callId, PartyList& targets, const std::string& callerId,
                   const std::string& displayName);

    bool toXml(std::string& out) const override;
    // Besides the values, keeps the target texts (the string elements of "target") and the
    // caller id and display name texts.
    bool parseParams(XMLNavigator& nav) override;
    // OnCallOfferRedirected(id, the targets that parse, caller id, display name); a target
    // labelled as message taker carries the flag.
    void execute(IRpcCallback& callback) override;

    const std::vector<std::string>& GetTargetTexts() const { return targetTexts_; }

private:
    std::unique_ptr<XmlRpcValueStruct> redirect_;
    std::vector<std::string> targetTexts_;
    std::string callerId_;
    std::string displayName_;
};
