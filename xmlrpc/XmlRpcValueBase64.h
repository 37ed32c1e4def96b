#pragma once

#include "xmlrpc/XmlRpcValueString.h"

// A "base64" value: its text is kept exactly as received or set, never decoded or encoded.
class XmlRpcValueBase64 : public XmlRpcValueString {
public:
    static constexpr XmlRpcValueType kType = XmlRpcTypeBase64;

    explicit XmlRpcValueBase64(std::string value = {})
        : XmlRpcValueString(kType, std::move(value)) {}
};
