#pragma once

#include <memory>
#include <utility>

// Setters of the message classes create a parameter value when it is missing and reuse the one
// that is there.
template <class T>
T& MakeSlot(std::unique_ptr<T>& slot) {
    if (!slot) {
        slot = std::make_unique<T>();
    }
    return *slot;
}

template <class T, class V>
T& SetSlot(std::unique_ptr<T>& slot, V&& value) {
    T& target = MakeSlot(slot);
    target.Set(std::forward<V>(value));
    return target;
}
