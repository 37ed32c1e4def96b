/*
 * A boolean answer built on the one-value answer: HasResult tells whether a value was set or read,
 * and Succeeded needs that value both present and true.
 */
#pragma once

#include "protocol/ValueResponseMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"

// An answer with a boolean: whether the request succeeded.
class ResultResponseMethod : public ValueResponseMethod<XmlRpcValueBool> {
public:
    bool HasResult() const { return value_ != nullptr; }
    bool Succeeded() const { return value_ && value_->Get(); }
    void SetResult(bool ok) { SetValue(std::make_unique<XmlRpcValueBool>(ok)); }

protected:
    explicit ResultResponseMethod(int methodIndex) : ValueResponseMethod(methodIndex) {}
};
