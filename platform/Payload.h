#pragma once

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

// One value that travels with a message: owned (the receiver may take it; whatever nobody took
// is freed with the message, wherever the message ends), borrowed (a sent message's records that
// stay the sender's and live only for the call), or empty. The type is checked on every access,
// so a receiver that expects another record gets nothing instead of a misread.
class Payload {
public:
    Payload() = default;
    Payload(Payload&&) noexcept = default;
    Payload& operator=(Payload&&) noexcept = default;
    Payload(const Payload&) = delete;
    Payload& operator=(const Payload&) = delete;

    // Takes ownership; a null pointer gives an empty payload.
    template <class T>
    Payload(
        std::unique_ptr<T> value) {  // NOLINT(google-explicit-constructor): reads as a hand-over
        static_assert(!std::is_const_v<T>, "payloads are handed over mutable");
        if (value) {
            holder_ = std::make_unique<Owned<T>>(std::move(value));
        }
    }

    template <class T, class... Args>
    static Payload Make(Args&&... args) {
        return Payload(std::make_unique<T>(std::forward<Args>(args)...));
    }

    // Refers to a value that stays the caller's; only for messages that are sent, never posted,
    // because the value must outlive the handler.
    template <class T>
    static Payload Borrow(T& value) {
        Payload payload;
        payload.holder_ = std::make_unique<Borrowed<T>>(&value);
        return payload;
    }

    bool HasValue() const { return holder_ != nullptr; }
    explicit operator bool() const { return HasValue(); }
    bool IsBorrowed() const { return holder_ && !holder_->Owns(); }

    template <class T>
    bool Holds() const {
        return holder_ && holder_->Type() == typeid(T);
    }

    // The value when it is a T (owned or borrowed), else null; the payload keeps it.
    template <class T>
    T* Get() const {
        return Holds<T>() ? static_cast<T*>(holder_->Address()) : nullptr;
    }

    // Moves an owned T out; null (and the payload unchanged) when it is empty, borrowed or of
    // another type.
    template <class T>
    std::unique_ptr<T> Take() {
        if (!Holds<T>() || !holder_->Owns()) {
            return nullptr;
        }
        std::unique_ptr<T> value = std::move(static_cast<Owned<T>*>(holder_.get())->value);
        holder_.reset();
        return value;
    }

    // Frees an owned value now; forgets a borrowed one.
    void Reset() { holder_.reset(); }

private:
    struct Holder {
        virtual ~Holder() = default;
        virtual const std::type_info& Type() const = 0;
        virtual void* Address() const = 0;
        virtual bool Owns() const = 0;
    };

    template <class T>
    struct Owned final : Holder {
        explicit Owned(std::unique_ptr<T> v) : value(std::move(v)) {}
        const std::type_info& Type() const override { return typeid(T); }
        void* Address() const override { return value.get(); }
        bool Owns() const override { return true; }
        std::unique_ptr<T> value;
    };

    template <class T>
    struct Borrowed final : Holder {
        explicit Borrowed(T* v) : value(v) {}
        const std::type_info& Type() const override { return typeid(T); }
        void* Address() const override { return value; }
        bool Owns() const override { return false; }
        T* value;
    };

    std::unique_ptr<Holder> holder_;
};
