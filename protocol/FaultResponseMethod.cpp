/*
 * Writes and reads the fault answer. SetFault builds the struct and parseFault takes it whole from
 * the document; execute passes its code and text to OnFault.
 */
#include "protocol/FaultResponseMethod.h"

#include "base/XMLNavigator.h"
#include "protocol/IRpcCallback.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"

FaultResponseMethod::FaultResponseMethod(int methodIndex)
    : XmlRpcResponseMethod(methodIndex, true) {}

bool FaultResponseMethod::toXml(std::string& out) const {
    if (!fault_) {
        return false;
    }
    // The base part is written first and the fault body is appended after it; a failure in either
    // returns false.
    if (!XmlRpcMethod::toXml(out)) {
        return false;
    }
    out += "<methodResponse>\r\n<fault>\r\n";
    if (!fault_->write(out)) {
        return false;
    }
    out += "</fault>\r\n</methodResponse>\r\n\r\n";
    return true;
}

void FaultResponseMethod::execute(IRpcCallback& callback) {
    if (!fault_) {
        return;
    }
    const auto* code = fault_->FindAs<XmlRpcValueInt>("faultCode");
    // Without an int "faultCode", no callback is made, even when a "faultString" is present.
    if (code == nullptr) {
        return;
    }
    const auto* text = fault_->FindAs<XmlRpcValueString>("faultString");
    callback.OnFault(GetId(), code->Get(), text ? text->Get() : std::string());
}

bool FaultResponseMethod::parseFault(XMLNavigator& nav) {
    std::unique_ptr<XmlRpcValue> value = ReadXmlRpcValue(nav);
    // The value must be a struct and read in full; otherwise fault_ is left as it was.
    if (!value || value->Type() != XmlRpcTypeStruct || !value->read(nav)) {
        return false;
    }
    // The struct type checked above is what allows this downcast.
    fault_.reset(static_cast<XmlRpcValueStruct*>(value.release()));
    nav.LeaveElement();
    nav.LeaveElement();
    return true;
}

bool FaultResponseMethod::SetFault(int code, const std::string& text) {
    if (!fault_) {
        // An existing struct is reused, so the members are added to it.
        fault_ = std::make_unique<XmlRpcValueStruct>();
    }
    fault_->AddMember("faultCode", std::make_unique<XmlRpcValueInt>(code));
    fault_->AddMember("faultString", std::make_unique<XmlRpcValueString>(text));
    return true;
}
