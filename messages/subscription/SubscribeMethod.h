#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueStruct.h"

// "subscribe": subscribes to one kind of the exchange's events. The id is the new subscription
// id, which every notification of the subscription carries. Parameters: 1 string id; 2 int event
// type; 3 struct, optional, with the member "extension" (string) whose events are wanted.
class SubscribeMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::Subscribe;

    // Event types.
    static constexpr int kCallRecords = 2;
    static constexpr int kDialogs = 3;
    static constexpr int kPresence = 4;
    static constexpr int kExtensionList = 6;
    static constexpr int kPresenceEx = 9;
    static constexpr int kVoiceMail = 10;

    SubscribeMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetExtListParams(uint64_t id);
    bool SetCdrParams(uint64_t id);
    bool SetMailParams(uint64_t id, const std::string& extension);
    bool SetDialogParams(uint64_t id, const std::string& extension);
    // Event type 9 with the flag set (the console always sets it), else 4.
    bool SetPresenceParams(uint64_t id, const std::string& extension, bool flag);

    bool toXml(std::string& out) const override;
    // A third parameter that is not a struct is dropped and the message still reads.
    bool parseParams(XMLNavigator& nav) override;
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnSubscribe(id, event type, extension or "") when id and type are present.
    void execute(IRpcCallback& callback) override;

private:
    bool Set(uint64_t id, int eventType, const std::string* extension);

    std::unique_ptr<XmlRpcValueInt> eventType_;
    std::unique_ptr<XmlRpcValueStruct> filter_;
};
