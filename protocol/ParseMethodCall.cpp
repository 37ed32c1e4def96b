#include "protocol/ParseMethodCall.h"

#include <exception>

#include "base/XMLBuffer.h"
#include "base/XMLNavigator.h"
#include "protocol/MethodFactory.h"
#include "protocol/XmlRpcValueString.h"

ParsedMethodCall ParseMethodCall(const char* document) {
    ParsedMethodCall result;
    if (document == nullptr) {
        return result;
    }
    XMLBuffer buffer(256);
    buffer.Set(document, 0);
    XMLNavigator nav;
    nav.SetXMLSource(buffer);
    if (!ExpectElement(nav, "methodCall") || !ExpectElement(nav, "methodName")) {
        return result;
    }
    // The name element is read the way a string value is.
    XmlRpcValueString name;
    name.read(nav);
    if (!ExpectElement(nav, "params")) {
        return result;
    }
    std::unique_ptr<XmlRpcRequestMethod> method = CreateMethodByName(name.Get());
    result.outcome = MethodCallOutcome::Unsupported;
    if (!method) {
        return result;
    }
    bool parsed;
    try {
        parsed = method->parseParams(nav);
    } catch (const std::exception&) {
        // Parameters that make a reader throw are parameters that do not read.
        parsed = false;
    }
    if (parsed) {
        result.outcome = MethodCallOutcome::Parsed;
        result.method = std::move(method);
    }
    return result;
}
