#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "messages/files/CdrInfo.h"
#include "messages/files/CdrStatistics.h"
#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueStruct.h"

// "cdrarrived": a call detail record, sent on the call-record subscription. Parameters: 1 string
// id; 2 int, a number passed on with the record; 3 struct, the record (members named as the
// CdrInfo fields, "Start Time" as decimal text); 4 struct, optional: media statistics (members
// named as the CdrStatistics fields).
class CDRArrivedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::CDRArrived;

    CDRArrivedMethod() : XmlRpcRequestMethod(kIndex) {}

    // Sets id and number and makes the record struct: "FromType", "From", "ToType", "To",
    // "Start Time", "Duration", "CallGUID", "Details", "CIRCaller", then "CloseReason",
    // "AuthType", "AuthenticatedBy", "Forwarder", "Transferer", "RedirectCount" only when not
    // empty or 0.
    virtual bool setParams(uint64_t id, int number, const CdrInfo& record);
    // Adds the statistics struct with each group that carried traffic (audio when an RTP packet
    // count is not 0, video and fax likewise); 16-bit fields are written as 0 to 65535.
    virtual bool setStatistics(const CdrStatistics& statistics);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnCDRArrived(id, number, record, statistics or null) when id, number and record are present
    // and the record holds every required member with its type. Negative counts read as 0.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueInt> number_;
    std::unique_ptr<XmlRpcValueStruct> record_;
    std::unique_ptr<XmlRpcValueStruct> statistics_;
};
