#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"

// "recordingstarted": the recording of a call began, or failed to. Parameters: 1 string id; 2
// boolean, the result: always written, but optional on reading (a value of another type fails the
// read).
class RecordingStartedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::RecordingStarted;

    RecordingStartedMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t id, bool result);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnRecordingStarted(id, result) when the result is present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueBool> result_;
};
