#include "messages/ParseMethodCall.h"

#include <exception>
#include <string>
#include <string_view>

#include "base/FindByte.h"
#include "base/XMLException.h"
#include "base/XMLNavigator.h"
#include "messages/MethodFactory.h"
#include "xmlrpc/XmlText.h"

namespace {

ParsedMethodCall Read(XMLNavigator& nav) {
    ParsedMethodCall result;
    if (!ExpectElement(nav, "methodCall")) {
        return result;
    }
    // The name element is read the way a string value is, in one step when it is written the
    // usual way; a name without entities (every name a peer sends) is looked up where it lies.
    std::string_view name;
    XMLNavigator::Lookahead look = nav.Look();
    std::string_view tag;
    if (look.TextElement(tag, name) && tag == "methodName") {
        nav.Take(look);
    } else {
        name = std::string_view();
        if (!ExpectElement(nav, "methodName")) {
            return result;
        }
        nav.GetElementTextAndLeave(name);
    }
    std::string decoded;
    if (FindByte(name.data(), name.data() + name.size(), '&') != name.data() + name.size()) {
        decoded.assign(name.data(), name.size());
        UnescapeXmlText(decoded);
        name = decoded;
    }
    if (!ExpectElement(nav, "params")) {
        return result;
    }
    result.outcome = MethodCallOutcome::Unsupported;
    std::unique_ptr<XmlRpcRequestMethod> method = CreateMethodByName(name);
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
    return ParseMethodCall(std::string_view(document));
}

ParsedMethodCall ParseMethodCall(std::string_view document) {
    XMLNavigator nav;
    nav.SetXMLSource(document);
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
