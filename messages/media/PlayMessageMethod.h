#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"

// "playmessage": plays a sound file into a call leg (ring-back, hold music, the parked
// announcement), or stops the sound with an empty name. Parameters: 1 string id = call id;
// 2 string, the file name; 3 int, optional, the play count; 4 int, optional, a switch sent only
// when not 0.
class PlayMessageMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::PlayMessage;

    PlayMessageMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t callId, const std::string& fileName, int count, int flag);

    bool toXml(std::string& out) const override;
    // Positions 3 and 4 take an int; a value of another type there is ignored.
    bool parseParams(XMLNavigator& nav) override;
    // OnPlayMessage(id, name, count or -1, switch present and not 0) when the name is present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> fileName_;
    std::unique_ptr<XmlRpcValueInt> count_;
    std::unique_ptr<XmlRpcValueInt> flag_;
};
