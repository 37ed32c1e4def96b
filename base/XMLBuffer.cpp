/*
 * Loads text into the buffer: null clears it, and length 0 measures the text with strlen.
 */
#include "base/XMLBuffer.h"

#include <cstring>

void XMLBuffer::Set(const char* text, size_t length) {
    if (text == nullptr) {
        text_.clear();
        return;
    }
    if (length == 0) {
        length = std::strlen(text);
    }
    text_.assign(text, length);
}
