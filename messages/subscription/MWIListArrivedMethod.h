#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "messages/subscription/MwiInfo.h"
#include "protocol/IRpcCallback.h"
#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueArray.h"

// "mwilistarrived": message-waiting counts. Parameters: 1 string id = subscription id; 2 array,
// one struct per set of counts with the int members "Type", "NewMsg", "OldMsg", "NewUrgentMsg",
// "OldUrgentMsg".
class MWIListArrivedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::MWIListArrived;

    MWIListArrivedMethod() : XmlRpcRequestMethod(kIndex) {}

    // One struct per entry with all five members.
    bool setParams(uint64_t id, const MwiInfoList& entries);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnMWIListArrived(id, entries) when id and array are present. One working record runs
    // through the elements without being reset: a member an element lacks keeps the previous
    // element's value. Elements that are not structs are skipped.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueArray> entries_;
};
