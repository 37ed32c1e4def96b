#pragma once

// The two readings of a received dialog list, for the tests and the fuzz target that check they
// agree: a dialog list written the usual way is read in one go, anything else as values. Each
// gives what the list delivers as RecordCapture records it, "" for nothing and "unreadable" when
// the text is no dialog list.

#include <memory>
#include <string>

#include "RecordCapture.h"
#include "base/XMLException.h"
#include "base/XMLNavigator.h"
#include "messages/ParseMethodCall.h"
#include "messages/subscription/DialogArrivedMethod.h"
#include "protocol/MethodTable.h"
#include "xmlrpc/XmlRpcValueArray.h"

namespace dialoglist {

// The general reading of the array text, in a parameter as it is received.
inline std::string ReadAsValues(const std::string& arrayText) {
    const std::string param = "<param>" + arrayText + "</param>";
    XMLNavigator nav;
    nav.SetXMLSource(param);
    std::unique_ptr<XmlRpcValue> value;
    try {
        if (!ExpectElement(nav, "param") || ReadXmlRpcValueEx(nav, value) != NextElement::Match ||
            !value->read(nav)) {
            return "unreadable";
        }
    } catch (const XMLException&) {
        return "unreadable";
    }
    const auto* array = XmlRpcCast<XmlRpcValueArray>(value.get());
    if (array == nullptr) {
        return "unreadable";
    }
    RecordCapture callback;
    DialogInfoList dialogs;
    if (DialogArrivedMethod::ReadDialogs(*array, dialogs)) {
        callback.OnDialogArrived(9, dialogs);
    }
    return callback.Last();
}

// A received notification of subscription 9 with this array as its list.
inline std::string ReadAsReceived(const std::string& arrayText) {
    const std::string document =
        std::string("<?xml version=\"1.0\"?><methodCall><methodName>") +
        GetMethodName(MethodIndex::DialogArrived) +
        "</methodName><params><param><value><string>9</string></value></param><param>" + arrayText +
        "</param></params></methodCall>";
    ParsedMethodCall call;
    try {
        call = ParseMethodCall(document);
    } catch (const std::exception&) {
        return "unreadable";
    }
    if (call.outcome != MethodCallOutcome::Parsed) {
        return "unreadable";
    }
    RecordCapture callback;
    call.method->execute(callback);
    return callback.Last();
}

}  // namespace dialoglist
