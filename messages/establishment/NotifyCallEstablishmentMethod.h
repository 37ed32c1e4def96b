#pragma once

#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"

// "notifycallestablishment": the exchange switches establishment notices on or off. One boolean
// parameter and no id.
class NotifyCallEstablishmentMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::NotifyCallEstablishment;

    NotifyCallEstablishmentMethod() : XmlRpcRequestMethod(kIndex) {}

    // The switch is on exactly when on is 1.
    virtual bool setParams(int on);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnNotifyCallEstablishment(switch) when the switch is present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueBool> on_;
};
