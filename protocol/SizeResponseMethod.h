#pragma once

#include <cstdint>

#include "protocol/ValueResponseMethod.h"
#include "protocol/WireLimits.h"
#include "xmlrpc/XmlRpcValueInt.h"

// An answer with a file's size in bytes (0: nothing to fetch). A negative size does not read as a
// size answer. One above kMaxTransferSize reads as what it is, so that the caller can say why it
// refuses the file (IsValidTransferSize) instead of taking it for an unreadable answer.
class SizeResponseMethod : public ValueResponseMethod<XmlRpcValueInt> {
public:
    bool HasSize() const { return value_ != nullptr; }
    int32_t GetSize() const { return value_ ? value_->Get() : 0; }
    void SetSize(int32_t size) { SetValue(std::make_unique<XmlRpcValueInt>(size)); }

protected:
    explicit SizeResponseMethod(int methodIndex) : ValueResponseMethod(methodIndex) {}

    bool Accept(const XmlRpcValueInt& value) const override { return value.Get() >= 0; }
};
