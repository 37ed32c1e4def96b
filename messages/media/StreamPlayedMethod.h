#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"

// "streamplayed": a media stream has ended. Parameters: 1 string id = call id; 2 boolean,
// optional (but a boolean when present), the result.
class StreamPlayedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::StreamPlayed;

    StreamPlayedMethod() : XmlRpcRequestMethod(kIndex) {}

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnStreamPlayed(id, result) when the result is present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueBool> result_;
};
