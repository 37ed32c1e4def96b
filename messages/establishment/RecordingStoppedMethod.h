#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"

// "recordingstopped": the recording of a call ended. Parameters: 1 string id; 2 boolean, the
// result: always written, but optional on reading (a value of another type fails the read).
class RecordingStoppedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::RecordingStopped;

    RecordingStoppedMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t id, bool result);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnRecordingStopped(id, result) when the result is present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueBool> result_;
};
