#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"

// "configurationupdate": the exchange announces a configuration change. Parameters: 1 string id;
// 2 string, a text; 3 int, a number. Answered by ConfigurationUpdateResponseMethod, which the
// console cannot write without its boolean, so it answers nothing.
class ConfigurationUpdateMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::ConfigurationUpdate;

    ConfigurationUpdateMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t id, const std::string& text, int number);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnConfigurationUpdate(id, text, number) when all are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> text_;
    std::unique_ptr<XmlRpcValueInt> number_;
};
