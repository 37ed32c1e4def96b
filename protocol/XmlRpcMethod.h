#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "xmlrpc/XmlRpcValueString.h"

class IRpcCallback;
class XmlRpcResponseMethod;

// The message id as sent: decimal text of an unsigned 64-bit number. IdFromString reads it the
// way stream extraction does (leading blanks skipped, digits up to the first other character, no
// digits gives 0; a number too large for 64 bits gives the largest one).
uint64_t IdFromString(std::string_view text);
std::string IdToString(uint64_t id);

// One message of the exchange link: a request or notification (XmlRpcRequestMethod) or an answer
// (XmlRpcResponseMethod, FaultResponseMethod). It owns its id and parameter values, writes itself
// as an XML-RPC document and, once received, hands its content to an IRpcCallback.
//
// Message objects carry no lock: one thread at a time builds, writes, reads or executes them.
class XmlRpcMethod {
public:
    enum Kind : int { KindResponse = 0, KindRequest = 1 };

    virtual ~XmlRpcMethod();
    XmlRpcMethod(const XmlRpcMethod&) = delete;
    XmlRpcMethod& operator=(const XmlRpcMethod&) = delete;

    // Appends the whole document, ended by an empty line. False with nothing appended when a
    // value the document requires is missing; false with a partial document (to be discarded)
    // when a value fails to write. The base version appends the XML declaration line.
    virtual bool toXml(std::string& out) const;
    // Hands the content to the callback; called once on the network thread.
    virtual void execute(IRpcCallback& callback) = 0;

    int GetKind() const { return kind_; }
    int GetMethodIndex() const { return methodIndex_; }
    // The wire name of the method index.
    const char* GetMethodName() const;

    // The id, or 0 when the message has none.
    uint64_t GetId() const;
    // Creates the id value when missing and sets it; returns true.
    bool SetId(uint64_t id);
    bool HasId() const { return id_ != nullptr; }

    // Reads an answer document to this request: the typed answer (newResponse(false)), or else a
    // FaultResponseMethod; null when neither reads it. Never throws: a malformed document, an
    // XMLException or any other exception while reading gives null.
    std::unique_ptr<XmlRpcResponseMethod> ParseResponse(const char* document) const;
    // The same over a document of known length, which may hold NUL characters.
    std::unique_ptr<XmlRpcResponseMethod> ParseResponse(std::string_view document) const;

protected:
    XmlRpcMethod(int kind, int methodIndex);

    // "<param>", the value's text, "</param>", each line ended by CR LF; a null value (an optional
    // parameter that is not set) writes nothing.
    static bool WriteParam(std::string& out, const XmlRpcValue* value);
    static bool WriteParams(std::string& out, std::initializer_list<const XmlRpcValue*> values);

    std::unique_ptr<XmlRpcValueString> id_;

private:
    int kind_;
    int methodIndex_;
};
