#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "base/XMLBuffer.h"
#include "base/XMLNavigator.h"
#include "xmlrpc/XmlRpcValue.h"

// Lines joined with CR LF after each one.
inline std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Reads one "<value>...</value>" text the way a parameter is read: null when it does not read.
struct ValueReader {
    XMLBuffer buffer;
    XMLNavigator nav;

    std::unique_ptr<XmlRpcValue> Read(const std::string& text) {
        buffer.Set(text);
        nav.SetXMLSource(buffer);
        std::unique_ptr<XmlRpcValue> value = ReadXmlRpcValue(nav);
        if (!value || !value->read(nav)) {
            return nullptr;
        }
        return value;
    }
};

inline std::string Written(const XmlRpcValue& value) {
    std::string out;
    value.write(out);
    return out;
}
