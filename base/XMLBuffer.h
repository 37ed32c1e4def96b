#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A growable character buffer that always keeps a NUL after its last character, so its text can
// be handed on as a C string.
class XMLBuffer {
public:
    explicit XMLBuffer(size_t initialCapacity = 256) { text_.reserve(initialCapacity); }

    // Loads length characters of text; length 0 means the whole NUL-terminated text.
    void Set(const char* text, size_t length = 0);
    void Set(std::string_view text) { text_.assign(text.data(), text.size()); }
    void Clear() { text_.clear(); }

    const char* Data() const { return text_.c_str(); }
    size_t Length() const { return text_.size(); }
    bool Empty() const { return text_.empty(); }
    std::string_view View() const { return text_; }
    const std::string& Str() const { return text_; }

private:
    std::string text_;
};
