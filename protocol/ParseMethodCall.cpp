#include "protocol/ParseMethodCall.h"

#include <exception>

#include "base/XMLBuffer.h"
#include "base/XMLException.h"
#include "base/XMLNavigator.h"
#include "protocol/MethodFactory.h"
#include "protocol/XmlRpcValueString.h"

namespace {

ParsedMethodCall Read(XMLNavigator& nav) {
    ParsedMethodCall result;
    if (!ExpectElement(nav, "methodCall") || !ExpectElement(nav, "methodName")) {
        return result;
    }
    // The name element is read the way a string value is.
    XmlRpcValueString name;
    name.read(nav);
    if (!ExpectElement(nav, "params")) {
        return result;
    }
    result.outcome = MethodCallOutcome::Unsupported;
    std::unique_ptr<XmlRpcRequestMethod> method = CreateMethodByName(name.Get());
    if (!method) {
        return result;
    }
    bool parsed;
    try {
        parsed = method->parseParams(nav);
    } catch (const XMLException&) {
        throw;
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

}  // namespace

ParsedMethodCall ParseMethodCall(const char* document) {
    if (document == nullptr) {
        return ParsedMethodCall();
    }
    XMLBuffer buffer(256);
    buffer.Set(document, 0);
    XMLNavigator nav;
    nav.SetXMLSource(buffer);
    // A text that is not well-formed to its end is no method call, whatever its start said; the
    // caller may still try it as an answer.
    try {
        ParsedMethodCall result = Read(nav);
        if (result.outcome != MethodCallOutcome::NotMethodCall) {
            nav.ReadToEnd();
        }
        return result;
    } catch (const XMLException&) {
        return ParsedMethodCall();
    }
}
