#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "messages/calls/ActiveCallInfo.h"
#include "protocol/IRpcCallback.h"
#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueArray.h"
#include "xmlrpc/XmlRpcValueString.h"

// "callslistarrived": the calls active on an extension. Parameters: 1 string id; 2 string, a text
// passed on unused; 3 array, one struct per call with "CallID", "Caller", "Callee", "CallGUID",
// "StartTime" (strings) and "OnHold" (int). The array is required for writing and optional for
// reading.
class CallsListArrivedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::CallsListArrived;

    CallsListArrivedMethod() : XmlRpcRequestMethod(kIndex) {}

    // Appends one struct per call to the array (an array already there is kept and added to).
    bool SetParams(uint64_t id, const std::string& text, const ActiveCallInfoList& calls);

    bool toXml(std::string& out) const override;
    // A third value of another type is dropped.
    bool parseParams(XMLNavigator& nav) override;
    // OnCallsListArrived(id, text, calls) when id and text are present; the list is empty without
    // array. Elements that are not structs are skipped; a member that is missing or of another
    // type leaves its field at the default.
    void execute(IRpcCallback& callback) override;

    // A signed decimal number read the way stream extraction reads it (leading blanks, optional
    // sign, digits up to the first other character; no digits give 0; out of range clamps).
    static int64_t ParseStartTime(const std::string& text);

private:
    std::unique_ptr<XmlRpcValueString> text_;
    std::unique_ptr<XmlRpcValueArray> calls_;
};
