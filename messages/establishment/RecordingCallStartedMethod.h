#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/PartyInfo.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// "recordingcallstarted": a recorded call began. Parameters: 1 string id; 2 string, the first
// party's address text; 3 string, the second party's.
class RecordingCallStartedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::RecordingCallStarted;

    RecordingCallStartedMethod() : XmlRpcRequestMethod(kIndex) {}

    // Both parties formatted with PartyInfo::Format; false with nothing set when one cannot be.
    bool SetParams(uint64_t id, const PartyInfo& first, const PartyInfo& second);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnRecordingCallStarted(id, first, its kind, second, its kind) when both addresses parse.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> first_;
    std::unique_ptr<XmlRpcValueString> second_;
};
