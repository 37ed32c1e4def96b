#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "messages/subscription/ExtListEntry.h"
#include "protocol/IRpcCallback.h"
#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueArray.h"

// "extlistarrived": the exchange's extension list. Parameters: 1 string id = subscription id;
// 2 array, one struct per extension with "Ext", "Display", "SipAddress" (strings), "Type" and
// "Line" (ints).
class ExtListArrivedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::ExtListArrived;

    ExtListArrivedMethod() : XmlRpcRequestMethod(kIndex) {}

    // One struct per entry with all five members; the list passed in is emptied.
    bool setParams(uint64_t id, ExtListEntryList& entries);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnExtListArrived(id, entries) when id and array are present. One working record runs
    // through the elements without being reset: a member an element lacks keeps the previous
    // element's value. Elements that are not structs are skipped.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueArray> entries_;
};
