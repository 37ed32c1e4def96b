#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/PartyInfo.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueStruct.h"

// "mailarrived": a new voice-mail message, sent on the mail subscription (its id is the
// subscription's). Parameters: 1 string id; 2 struct with "From" (string, the caller's address),
// "Time" (dateTime.iso8601, local "%Y-%m-%d %H:%M:%S"), "Duration" (int), "MailID" (int).
class MailArrivedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::MailArrived;

    MailArrivedMethod() : XmlRpcRequestMethod(kIndex) {}

    // False with nothing set when the sender cannot be formatted. The time is written as local
    // time; an empty text when the seconds cannot be converted.
    virtual bool setParams(uint64_t id, const PartyInfo& sender, time_t time, int duration,
                           int mailId);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnMailArrived(id, sender, time text, duration, mail id) when all four members are present
    // with their types and the sender parses.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueStruct> mail_;
};
