/*
 * Common request behaviour: the default answer objects, and the methodCall document written around
 * a request's parameters.
 */
#include "protocol/XmlRpcRequestMethod.h"

#include "protocol/FaultResponseMethod.h"
#include "protocol/XmlRpcResponseMethod.h"

XmlRpcRequestMethod::XmlRpcRequestMethod(int methodIndex)
    : XmlRpcMethod(KindRequest, methodIndex) {}

std::unique_ptr<XmlRpcResponseMethod> XmlRpcRequestMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    // A class without a typed answer gets the plain answer, which reads only the id.
    return std::make_unique<XmlRpcResponseMethod>(GetMethodIndex());
}

std::unique_ptr<XmlRpcResponseMethod> XmlRpcRequestMethod::MakeFault() const {
    return std::make_unique<FaultResponseMethod>(GetMethodIndex());
}

void XmlRpcRequestMethod::WriteHeader(std::string& out) const {
    out += "<methodCall>\r\n<methodName>";
    // The wire name is looked up from the method index given at construction.
    out += GetMethodName();
    out += "</methodName>\r\n";
}

bool XmlRpcRequestMethod::WriteDocument(std::string& out,
                                        std::initializer_list<const XmlRpcValue*> params) const {
    if (!XmlRpcMethod::toXml(out)) {
        return false;
    }
    WriteHeader(out);
    out += "<params>\r\n";
    // A failed parameter leaves the partial document in out, and the caller discards it.
    if (!WriteParams(out, params)) {
        return false;
    }
    out += "</params>\r\n</methodCall>\r\n\r\n";
    return true;
}
