/*
 * Declares the one-parameter extension request with its hooks for writing, reading, answering and
 * dispatching.
 */
#pragma once

#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// "getextension": asks for one extension (no id); answered by GetExtensionResponseMethod.
class GetExtensionMethod : public XmlRpcRequestMethod {
public:
    // Index of this method in the method table, also passed to the base constructor.
    static constexpr int kIndex = MethodIndex::GetExtension;

    GetExtensionMethod() : XmlRpcRequestMethod(kIndex) {}

    bool setParams(const std::string& extension);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnGetExtension(text) when present.
    void execute(IRpcCallback& callback) override;

private:
    // The extension text; null until setParams or a successful parseParams.
    std::unique_ptr<XmlRpcValueString> extension_;
};
