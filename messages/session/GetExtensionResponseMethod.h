#pragma once

#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcResponseMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueString.h"

// The answer to "getextension": a boolean result and a text, no id.
class GetExtensionResponseMethod : public XmlRpcResponseMethod {
public:
    GetExtensionResponseMethod() : XmlRpcResponseMethod(MethodIndex::GetExtension) {}

    bool setParams(bool result, const std::string& text);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnGetExtensionResponse(result, text) when both are present.
    void execute(IRpcCallback& callback) override;

    bool HasResult() const { return result_ && text_; }
    bool GetResult() const { return result_ && result_->Get(); }
    std::string GetText() const { return text_ ? text_->Get() : std::string(); }

private:
    std::unique_ptr<XmlRpcValueBool> result_;
    std::unique_ptr<XmlRpcValueString> text_;
};
