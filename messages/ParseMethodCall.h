#pragma once

#include <memory>
#include <string_view>

#include "protocol/XmlRpcRequestMethod.h"

// What a received document turned out to be.
enum class MethodCallOutcome {
    NotMethodCall,  // not a methodCall document (it may be an answer)
    Unsupported,    // a methodCall whose name is in no row, or whose parameters do not read:
                    // answered with faultCode 1, "Unknown XML RPC method"
    Parsed,         // method holds the new request
};

struct ParsedMethodCall {
    MethodCallOutcome outcome = MethodCallOutcome::NotMethodCall;
    std::unique_ptr<XmlRpcRequestMethod> method;

    bool IsUnsupported() const { return outcome == MethodCallOutcome::Unsupported; }
};

// Reads one received document (NUL-terminated) as a method call. The id is not checked here. A
// document that is not well-formed XML to its end gives NotMethodCall (never an exception).
ParsedMethodCall ParseMethodCall(const char* document);
// The same over a text of known length, read in place (it may hold no terminating NUL).
ParsedMethodCall ParseMethodCall(std::string_view document);
