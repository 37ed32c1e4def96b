#pragma once

#include <memory>
#include <string>

#include "protocol/XmlRpcMethod.h"
#include "protocol/XmlRpcResponseMethod.h"

class XMLNavigator;

// Base of every request and notification of the exchange link.
//
// How to add a message class (CloseCallMethod is the complete example; copy it):
//  1. Header and source named after the class in its family's folder of messages/, deriving from
//     XmlRpcRequestMethod (or IdOnlyRequestMethod when the id is its only parameter).
//  2. Constructor: FooMethod() : XmlRpcRequestMethod(MethodIndex::Foo) {} - the row of the
//     wire-name table (MethodTable.h). Every parameter starts absent.
//  3. Parameters: one std::unique_ptr per parameter, typed as on the wire (XmlRpcValueString,
//     XmlRpcValueInt, XmlRpcValueBool, XmlRpcValueStruct, XmlRpcValueArray ...). The id lives in
//     the inherited id_ (set with SetId, read with GetId); where the id stands in the document is
//     the class's business (most carry it first, some a struct first and the id second).
//  4. Setter (SetParams or as the class is specified): creates missing values, reuses present
//     ones, returns false when it cannot fill the message (then nothing must be writable).
//  5. toXml: first check every value the document requires (return false, nothing appended),
//     then return WriteDocument(out, {id_.get(), a_.get(), b_.get()}) - parameters in wire order;
//     a null (absent optional) parameter is skipped.
//  6. parseParams: ParamReader params(nav); return params.Required(id_) &&
//     params.Optional(b_) && ... && params.End();  (see ParamReader.h for the three kinds).
//  7. newResponse: override only when the answer is a typed answer class; fault true must still
//     give a FaultResponseMethod (MakeFault()).
//  8. execute: call the one IRpcCallback slot of the class with GetId() first, only when the
//     values the slot needs are present; missing optional values become 0 or "".
//  9. Registration: one line Add<FooMethod>() in messages/RegisterXxxMethods.cpp (the row
//     comes from FooMethod::kIndex, so declare static constexpr int kIndex = MethodIndex::Foo).
// 10. Tests in tests/protocol/FooMethodsTest.cpp (one file per family): the exact written text,
//     a read of that text, the read failures and the execute rows, using RecordingCallback.
class XmlRpcRequestMethod : public XmlRpcMethod {
public:
    // The answer object for this request: fault false gives the plain XmlRpcResponseMethod (or
    // the class's typed answer), fault true a FaultResponseMethod; both with kind 0, no id and
    // this request's method index.
    virtual std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const;
    // Reads the parameters; the reader stands inside "params".
    virtual bool parseParams(XMLNavigator& nav) = 0;

protected:
    explicit XmlRpcRequestMethod(int methodIndex);

    // "<methodCall>" and "<methodName>...</methodName>" lines, after the declaration.
    void WriteHeader(std::string& out) const;
    // The whole methodCall document with the given parameters in order (null ones skipped).
    bool WriteDocument(std::string& out, std::initializer_list<const XmlRpcValue*> params) const;
    // The fault answer for newResponse(true).
    std::unique_ptr<XmlRpcResponseMethod> MakeFault() const;
};
