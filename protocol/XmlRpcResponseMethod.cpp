/*
 * Plain answer behaviour: it writes and reads only the request id inside a methodResponse
 * document, and it refuses fault content.
 */
#include "protocol/XmlRpcResponseMethod.h"

#include "xmlrpc/ParamReader.h"

// The public constructor always makes a non-fault answer; only subclasses can pass fault true.
XmlRpcResponseMethod::XmlRpcResponseMethod(int methodIndex)
    : XmlRpcResponseMethod(methodIndex, false) {}

XmlRpcResponseMethod::XmlRpcResponseMethod(int methodIndex, bool fault)
    : XmlRpcMethod(KindResponse, methodIndex), fault_(fault) {}

bool XmlRpcResponseMethod::toXml(std::string& out) const {
    if (!id_) {
        return false;
    }
    return WriteDocument(out, {id_.get()});
}

void XmlRpcResponseMethod::execute(IRpcCallback& /*callback*/) {}

bool XmlRpcResponseMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    // Parameters after the id are neither read nor checked, so a typed answer's document also
    // reads as a plain answer.
    return params.Required(id_);
}

bool XmlRpcResponseMethod::parseFault(XMLNavigator& /*nav*/) {
    return false;
}

bool XmlRpcResponseMethod::WriteDocument(std::string& out,
                                         std::initializer_list<const XmlRpcValue*> params) const {
    if (!XmlRpcMethod::toXml(out)) {
        return false;
    }
    out += "<methodResponse>\r\n<params>\r\n";
    if (!WriteParams(out, params)) {
        return false;
    }
    out += "</params>\r\n</methodResponse>\r\n\r\n";
    return true;
}
