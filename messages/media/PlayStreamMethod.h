#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// "playstream": plays a media stream into a call leg. Parameters: 1 string id = call id;
// 2 string, the stream text.
class PlayStreamMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::PlayStream;

    PlayStreamMethod() : XmlRpcRequestMethod(kIndex) {}

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnPlayStream(id, stream) when the stream is present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> stream_;
};
