#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueStruct.h"

// "prslistarrived": the presence of a watched extension. Parameters: 1 struct with the optional
// members "DND", "FWD", "CW" (ints: do not disturb, forwarding, call waiting) and "Status"
// (string); 2 string id = subscription id (the id comes second).
class PresenceListArrivedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::PresenceListArrived;

    PresenceListArrivedMethod() : XmlRpcRequestMethod(kIndex) {}

    // Each member is added only when its "present" argument is set; the switches as 1 when their
    // value is not 0, else 0.
    bool setParams(uint64_t id, bool dndPresent, int dnd, bool fwdPresent, int fwd, bool cwPresent,
                   int cw, bool statusPresent, const std::string& status);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnPresenceListArrived(id, then present and value of DND, FWD and CW, present and text of
    // Status) when id and struct are present; a switch is present when its member is an int.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueStruct> presence_;
};
