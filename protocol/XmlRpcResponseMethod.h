#pragma once

#include <memory>
#include <string>

#include "protocol/XmlRpcMethod.h"

class XMLNavigator;

// The plain answer (the request's id as its only parameter) and the base of the typed answers.
// A typed answer adds its result values and overrides toXml (via WriteDocument), parseParams (with
// ParamReader, the id first where its document has one) and, where it reports something, execute.
class XmlRpcResponseMethod : public XmlRpcMethod {
public:
    explicit XmlRpcResponseMethod(int methodIndex);

    bool toXml(std::string& out) const override;
    void execute(IRpcCallback& callback) override;

    // Reads the id parameter (a string) and accepts whatever follows it.
    virtual bool parseParams(XMLNavigator& nav);
    // The reader stands inside "fault"; only the fault answer accepts one.
    virtual bool parseFault(XMLNavigator& nav);

    bool IsFault() const { return fault_; }

protected:
    XmlRpcResponseMethod(int methodIndex, bool fault);

    // The whole methodResponse document with the given parameters in order (null ones skipped).
    bool WriteDocument(std::string& out, std::initializer_list<const XmlRpcValue*> params) const;

private:
    bool fault_;
};
