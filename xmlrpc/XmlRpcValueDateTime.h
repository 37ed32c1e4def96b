#pragma once

#include "xmlrpc/XmlRpcValueString.h"

// A "dateTime.iso8601" value: its text is kept exactly as received or set, never parsed.
class XmlRpcValueDateTime : public XmlRpcValueString {
public:
    static constexpr XmlRpcValueType kType = XmlRpcTypeDateTime;

    explicit XmlRpcValueDateTime(std::string value = {})
        : XmlRpcValueString(kType, std::move(value)) {}
};
