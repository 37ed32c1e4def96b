#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// "startrecording": record a call. Parameters: 1 string id; 2 string.
class StartRecordingMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::StartRecording;

    StartRecordingMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t id, const std::string& text);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnStartRecording(id, text) when the text is present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> text_;
};
