#pragma once

#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcResponseMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// The answer to "getsysteminfo": the id, then two texts, each in its own "param"; all three are
// required for writing and for reading.
class GetSystemInfoResponseMethod : public XmlRpcResponseMethod {
public:
    GetSystemInfoResponseMethod() : XmlRpcResponseMethod(MethodIndex::GetSystemInfo) {}

    bool SetParams(const std::string& first, const std::string& second);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;

    bool HasTexts() const { return first_ && second_; }
    std::string GetFirst() const { return first_ ? first_->Get() : std::string(); }
    std::string GetSecond() const { return second_ ? second_->Get() : std::string(); }

private:
    std::unique_ptr<XmlRpcValueString> first_;
    std::unique_ptr<XmlRpcValueString> second_;
};
