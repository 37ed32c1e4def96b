#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"

// "enabledtmfdetection": switches the detection of touch-tone digits on a call leg on or off.
// Parameters: 1 string id = call id; 2 boolean.
class EnableDtmfDetectionMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::EnableDtmfDetection;

    EnableDtmfDetectionMethod() : XmlRpcRequestMethod(kIndex) {}

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnEnableDtmfDetection(id, detection) when the detection is present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueBool> detection_;
};
