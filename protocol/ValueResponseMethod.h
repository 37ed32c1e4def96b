#pragma once

#include <memory>
#include <string>

#include "protocol/XmlRpcResponseMethod.h"
#include "xmlrpc/ParamReader.h"

// An answer with one value: the id, then one value of type T, each in its own "param"; both are
// required for writing and for reading (what follows them is not examined). The waiting requester
// reads the value from the object; executing it reports nothing.
template <class T>
class ValueResponseMethod : public XmlRpcResponseMethod {
public:
    bool toXml(std::string& out) const override {
        if (!id_ || !value_) {
            return false;
        }
        return WriteDocument(out, {id_.get(), value_.get()});
    }

    bool parseParams(XMLNavigator& nav) override {
        ParamReader params(nav);
        return params.Required(id_) && params.Required(value_) && Accept(*value_);
    }

    // Null until set or read.
    const T* GetValue() const { return value_.get(); }
    void SetValue(std::unique_ptr<T> value) { value_ = std::move(value); }

protected:
    explicit ValueResponseMethod(int methodIndex) : XmlRpcResponseMethod(methodIndex) {}

    // A class whose values have a narrower range than the wire type refuses the others here.
    virtual bool Accept(const T& /*value*/) const { return true; }

    std::unique_ptr<T> value_;
};
