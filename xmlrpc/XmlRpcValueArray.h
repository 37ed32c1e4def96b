#pragma once

#include <memory>
#include <vector>

#include "xmlrpc/XmlRpcValue.h"

// An ordered sequence of owned values of any types.
class XmlRpcValueArray : public XmlRpcValue {
public:
    static constexpr XmlRpcValueType kType = XmlRpcTypeArray;

    XmlRpcValueArray() : XmlRpcValue(kType) {}

    bool write(std::string& out) const override;
    // A failed read leaves the array empty.
    bool read(XMLNavigator& nav) override;

    size_t Size() const { return elements_.size(); }
    bool Empty() const { return elements_.empty(); }
    XmlRpcValue* At(size_t i) const { return elements_[i].get(); }
    void Append(std::unique_ptr<XmlRpcValue> value) { elements_.push_back(std::move(value)); }
    // Destroys every element; returns false, the result of the failed read that calls it.
    bool Clear();

private:
    std::vector<std::unique_ptr<XmlRpcValue>> elements_;
};
