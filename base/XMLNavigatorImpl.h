#pragma once

// The reader's state and its steps, kept in a header so that the steps taken for nearly every
// element of a document are compiled into the protocol's readers rather than called. Only
// XMLNavigator.h includes this.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/FindByte.h"
#include "base/XMLException.h"

namespace xmlreader {

struct CharClasses {
    bool nameStart[256] = {};
    bool name[256] = {};
    bool blank[256] = {};

    constexpr CharClasses() {
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
            nameStart[c] = letter || c == '_' || c == ':';
            name[c] = nameStart[c] || (c >= '0' && c <= '9') || c == '-' || c == '.';
        }
        for (const unsigned char c : {' ', '\t', '\r', '\n'}) {
            blank[c] = true;
        }
    }
};

inline constexpr CharClasses kChars{};

inline unsigned char U(char c) {
    return static_cast<unsigned char>(c);
}

inline bool SameNameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x != y) {
            if (x >= 'A' && x <= 'Z') {
                x = static_cast<char>(x + 32);
            }
            if (y >= 'A' && y <= 'Z') {
                y = static_cast<char>(y + 32);
            }
            if (x != y) {
                return false;
            }
        }
    }
    return true;
}

inline bool AllBlank(std::string_view text) {
    for (char c : text) {
        if (!kChars.blank[U(c)]) {
            return false;
        }
    }
    return true;
}

}  // namespace xmlreader

struct XMLNavigator::Impl {
    enum class Tok { Start, End, Text, Eof };

    // Names are kept as pointer and length rather than string_view: the fields are written one
    // by one while a tag is read, and reading them back as one 16-byte value stalls the CPU.
    struct Open {
        const char* name;
        size_t length;
        bool empty;  // written as <name/>: no content and no end tag

        std::string_view Name() const { return std::string_view(name, length); }
    };

    // The open elements; a plain array, as it is touched for every tag. The protocol's documents
    // nest a dozen deep, so the first levels live in the reader itself (nothing to allocate or
    // clear per document); deeper ones move to the heap.
    class OpenStack {
    public:
        OpenStack() = default;
        OpenStack(const OpenStack&) = delete;
        OpenStack& operator=(const OpenStack&) = delete;

        bool empty() const { return size_ == 0; }
        size_t size() const { return size_; }
        Open& back() { return items_[size_ - 1]; }
        const Open& back() const { return items_[size_ - 1]; }
        void pop_back() { --size_; }
        void clear() { size_ = 0; }
        void push_back(const Open& open) {
            if (size_ == capacity_) {
                Grow();
            }
            items_[size_++] = open;
        }

    private:
        static constexpr size_t kInline = 32;

        [[gnu::noinline]] void Grow() {
            const size_t capacity = capacity_ * 2;
            auto items = std::make_unique_for_overwrite<Open[]>(capacity);
            std::copy(items_, items_ + size_, items.get());
            heap_ = std::move(items);
            items_ = heap_.get();
            capacity_ = capacity;
        }

        Open inline_[kInline];
        std::unique_ptr<Open[]> heap_;
        Open* items_ = inline_;
        size_t size_ = 0;
        size_t capacity_ = kInline;
    };

    const char* begin = nullptr;
    const char* p = nullptr;
    const char* end = nullptr;
    // Set while there is a source and no fault: one test on every call instead of two.
    bool ready = false;
    std::string error;
    OpenStack stack;
    bool rootSeen = false;
    bool rootClosed = false;
    std::string joined;

    // The last token.
    const char* tokenStart = nullptr;
    const char* tokName = nullptr;
    size_t tokNameLength = 0;
    std::string_view tokText;
    bool tokEmpty = false;
    bool tokMatchesOpen = false;  // the end tag just read is spelt as the open element's name
    std::vector<std::pair<std::string_view, std::string_view>> attrs;

    [[noreturn, gnu::noinline, gnu::cold]] void Fail(const char* what, const char* at) {
        ready = false;
        error = std::string("malformed XML: ") + what + " at offset " +
                std::to_string(at != nullptr && begin != nullptr ? at - begin : 0);
        throw XMLException(error);
    }

    [[noreturn, gnu::noinline, gnu::cold]] void RaiseAgain() {
        if (error.empty()) {
            error = "no XML source";
        }
        throw XMLException(error);
    }

    void Check() {
        if (!ready) [[unlikely]] {
            RaiseAgain();
        }
    }

    const char* Find(const char* from, const char* pattern, size_t length) {
        std::string_view rest(from, static_cast<size_t>(end - from));
        size_t at = rest.find(std::string_view(pattern, length));
        return at == std::string_view::npos ? nullptr : from + at;
    }

    // The end of the character data starting at from: the next '<' or the end of the text.
    const char* SkipText(const char* from) const {
        const char* q = from;
        // A tag right here, or after the line break that separates two tags, settles most calls
        // without a loop.
        if (end - q >= 3) {
            if (q[0] == '<') {
                return q;
            }
            if (q[0] == '\r' && q[1] == '\n' && q[2] == '<') {
                return q + 2;
            }
        }
        return FindByte(q, end, '<');
    }

    // The cursor is copied to a local while scanning: written back on every byte, it costs a
    // store per character of every name.
    std::string_view ReadName(const char* what) {
        const char* start = p;
        if (start == end || !xmlreader::kChars.nameStart[xmlreader::U(*start)]) {
            Fail(what, start);
        }
        const char* q = start + 1;
        const char* const stop = end;
        while (q != stop && xmlreader::kChars.name[xmlreader::U(*q)]) {
            ++q;
        }
        p = q;
        return std::string_view(start, static_cast<size_t>(q - start));
    }

    void ReadTokName(const char* what) {
        tokName = p;
        tokNameLength = ReadName(what).size();
    }

    // Nearly every end tag closes the open element with the very same spelling: compare with it
    // directly rather than scanning the name a byte at a time and comparing afterwards. Any other
    // end tag takes the general path, which finds the same name or the same fault.
    void ReadEndTagName() {
        tokMatchesOpen = false;
        if (!stack.empty()) {
            const Open& open = stack.back();
            const char* q = p;
            const size_t length = open.length;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            // Names of up to eight bytes compare as one word; the open name lies before q, so
            // both reads stay inside the text.
            if (length <= 8 && end - q > 8) {
                uint64_t here;
                uint64_t there;
                std::memcpy(&here, q, 8);
                std::memcpy(&there, open.name, 8);
                const uint64_t wanted =
                    length == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * length)) - 1;
                if (((here ^ there) & wanted) == 0 &&
                    !xmlreader::kChars.name[xmlreader::U(q[length])]) {
                    tokName = q;
                    tokNameLength = length;
                    tokMatchesOpen = true;
                    p = q + length;
                    return;
                }
                ReadTokName("bad end tag name");
                return;
            }
#endif
            if (static_cast<size_t>(end - q) > length &&
                !xmlreader::kChars.name[xmlreader::U(q[length])]) {
                size_t i = 0;
                while (i < length && q[i] == open.name[i]) {
                    ++i;
                }
                if (i == length) {
                    tokName = q;
                    tokNameLength = length;
                    tokMatchesOpen = true;
                    p = q + length;
                    return;
                }
            }
        }
        ReadTokName("bad end tag name");
    }

    void SkipBlanks() {
        const char* q = p;
        const char* const stop = end;
        while (q != stop && xmlreader::kChars.blank[xmlreader::U(*q)]) {
            ++q;
        }
        p = q;
    }

    void ReadStartTag() {
        ++p;  // '<'
        ReadTokName("bad element name");
        attrs.clear();
        // The usual tag: a bare name closed at once.
        if (p != end && *p == '>') {
            ++p;
            tokEmpty = false;
            return;
        }
        for (;;) {
            const char* beforeBlanks = p;
            SkipBlanks();
            if (p == end) {
                Fail("unclosed start tag", tokenStart);
            }
            if (*p == '>') {
                ++p;
                tokEmpty = false;
                return;
            }
            if (*p == '/') {
                if (p + 1 == end || p[1] != '>') {
                    Fail("bad empty-element tag", p);
                }
                p += 2;
                tokEmpty = true;
                return;
            }
            if (p == beforeBlanks) {
                Fail("attribute without blank before it", p);
            }
            std::string_view name = ReadName("bad attribute name");
            SkipBlanks();
            if (p == end || *p != '=') {
                Fail("attribute without value", p);
            }
            ++p;
            SkipBlanks();
            if (p == end || (*p != '"' && *p != '\'')) {
                Fail("attribute value without quotes", p);
            }
            char quote = *p++;
            const char* valueStart = p;
            while (p != end && *p != quote) {
                if (*p == '<') {
                    Fail("'<' in attribute value", p);
                }
                ++p;
            }
            if (p == end) {
                Fail("unclosed attribute value", valueStart);
            }
            for (const auto& attr : attrs) {
                if (attr.first == name) {
                    Fail("repeated attribute", valueStart);
                }
            }
            attrs.emplace_back(name, std::string_view(valueStart, p - valueStart));
            ++p;
        }
    }

    // Skips a document type declaration, with its internal subset.
    void SkipDoctype() {
        int brackets = 0;
        while (p != end) {
            char c = *p++;
            if (c == '"' || c == '\'') {
                const char* close = static_cast<const char*>(std::memchr(p, c, end - p));
                if (close == nullptr) {
                    break;
                }
                p = close + 1;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                return;
            }
        }
        Fail("unclosed document type declaration", tokenStart);
    }

    // Reads the next token; comments, processing instructions and the document type declaration
    // are read past.
    Tok Next() {
        for (;;) {
            tokenStart = p;
            if (p == end) {
                return Tok::Eof;
            }
            if (*p != '<') {
                const char* stop = SkipText(p);
                tokText = std::string_view(p, static_cast<size_t>(stop - p));
                p = stop;
                return Tok::Text;
            }
            if (end - p < 2) {
                Fail("unclosed tag", p);
            }
            char c = p[1];
            if (c == '/') {
                p += 2;
                ReadEndTagName();
                SkipBlanks();
                if (p == end || *p != '>') {
                    Fail("unclosed end tag", tokenStart);
                }
                ++p;
                return Tok::End;
            }
            if (c == '?') {
                const char* close = Find(p + 2, "?>", 2);
                if (close == nullptr) {
                    Fail("unclosed processing instruction", p);
                }
                p = close + 2;
                continue;
            }
            if (c == '!') {
                if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
                    const char* close = Find(p + 4, "-->", 3);
                    if (close == nullptr) {
                        Fail("unclosed comment", p);
                    }
                    p = close + 3;
                    continue;
                }
                if (end - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
                    const char* close = Find(p + 9, "]]>", 3);
                    if (close == nullptr) {
                        Fail("unclosed CDATA section", p);
                    }
                    tokText = std::string_view(p + 9, static_cast<size_t>(close - p - 9));
                    p = close + 3;
                    if (stack.empty()) {
                        Fail("CDATA section outside the root element", tokenStart);
                    }
                    return Tok::Text;
                }
                if (end - p >= 9 && std::memcmp(p, "<!DOCTYPE", 9) == 0 && !rootSeen &&
                    stack.empty()) {
                    p += 9;
                    SkipDoctype();
                    continue;
                }
                Fail("bad markup declaration", p);
            }
            ReadStartTag();
            return Tok::Start;
        }
    }

    // Enters a start tag just read.
    void Enter() {
        if (stack.empty()) {
            if (rootSeen) {
                Fail("second root element", tokenStart);
            }
            rootSeen = true;
        }
        stack.push_back(Open{tokName, tokNameLength, tokEmpty});
    }

    void Pop() {
        stack.pop_back();
        if (stack.empty()) {
            rootClosed = true;
        }
    }

    void CloseCurrent() {
        if (!tokMatchesOpen && !xmlreader::SameNameNoCase(std::string_view(tokName, tokNameLength),
                                                          stack.back().Name())) {
            Fail("end tag does not match its start tag", tokenStart);
        }
        Pop();
    }

    // At the document level: blanks, comments, processing instructions and one root element.
    [[gnu::noinline]] bool NextAtDocumentLevel() {
        for (;;) {
            switch (Next()) {
                case Tok::Text:
                    if (!xmlreader::AllBlank(tokText)) {
                        Fail("text outside the root element", tokenStart);
                    }
                    break;
                case Tok::Start:
                    Enter();
                    return true;
                case Tok::End:
                    Fail("end tag without start tag", tokenStart);
                case Tok::Eof:
                    if (!rootSeen) {
                        Fail("no root element", p);
                    }
                    return false;
            }
        }
    }

    // The end tag at q (its '<') when it closes the open element with the same spelling and no
    // blank before its '>': the position after it, else null. Anything else is left to the
    // general reader.
    const char* SameEndTag(const char* q, const Open& open) const {
        const size_t length = open.length;
        if (static_cast<size_t>(end - q) < length + 3 || q[1] != '/' || q[2 + length] != '>') {
            return nullptr;
        }
        const char* name = q + 2;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Names of up to eight bytes compare as one word; the open name lies before q and the
        // end tag's '>' after the name, so both reads stay inside the text.
        if (length <= 8 && end - name >= 8) {
            uint64_t here;
            uint64_t there;
            std::memcpy(&here, name, 8);
            std::memcpy(&there, open.name, 8);
            const uint64_t wanted = length == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * length)) - 1;
            return ((here ^ there) & wanted) == 0 ? name + length + 1 : nullptr;
        }
#endif
        return std::memcmp(name, open.name, length) == 0 ? name + length + 1 : nullptr;
    }

    // The usual steps of the protocol's documents are read here directly: a bare start tag
    // ("<value>"), or the end tag of the open element spelt as it was opened. Whatever else
    // comes is read by the general reader from the same place, with the same outcome.
    [[gnu::always_inline]] bool NextElement() {
        bool spelt;
        return NextElement(std::string_view(), spelt);
    }

    // With a spelling, a start tag of exactly that name is taken without scanning it; spelt then
    // tells so.
    [[gnu::always_inline]] bool NextElement(std::string_view spelling, bool& spelt) {
        spelt = false;
        Check();
        if (stack.empty()) [[unlikely]] {
            return NextAtDocumentLevel();
        }
        Open& open = stack.back();
        if (open.empty) {
            Pop();
            return false;
        }
        const char* q = SkipText(p);
        const size_t length = spelling.size();
        // q is at a '<' unless it is at the end.
        if (length != 0 && static_cast<size_t>(end - q) > length + 1 && q[length + 1] == '>') {
            const char* name = q + 1;
            size_t i = 0;
            while (i < length && name[i] == spelling[i]) {
                ++i;
            }
            if (i == length) {
                stack.push_back(Open{name, length, false});
                attrs.clear();
                p = name + length + 1;
                spelt = true;
                return true;
            }
        }
        if (end - q >= 2) {
            if (xmlreader::kChars.nameStart[xmlreader::U(q[1])]) {
                const char* name = q + 1;
                const char* n = name + 1;
                const char* const stop = end;
                while (n != stop && xmlreader::kChars.name[xmlreader::U(*n)]) {
                    ++n;
                }
                if (n != stop && *n == '>') {
                    stack.push_back(Open{name, static_cast<size_t>(n - name), false});
                    attrs.clear();
                    p = n + 1;
                    return true;
                }
            } else if (const char* after = SameEndTag(q, open)) {
                Pop();
                p = after;
                return false;
            }
        }
        p = q;
        return NextElementGeneral();
    }

    [[gnu::noinline]] bool NextElementGeneral() {
        for (;;) {
            p = SkipText(p);
            switch (Next()) {
                case Tok::Text:
                    break;
                case Tok::Start:
                    Enter();
                    return true;
                case Tok::End:
                    CloseCurrent();
                    return false;
                case Tok::Eof:
                    Fail("unclosed element", p);
            }
        }
    }

    // The usual text is one run of characters up to the tag that ends it; anything else (no
    // text, comments, CDATA sections, the end of the source) is read by the general reader.
    [[gnu::always_inline]] bool Text(std::string_view& text) {
        Check();
        if (stack.empty() || stack.back().empty) {
            return false;
        }
        const char* q = p;
        if (q != end && *q != '<') {
            const char* stop = SkipText(q);
            if (end - stop >= 2 &&
                (stop[1] == '/' || xmlreader::kChars.nameStart[xmlreader::U(stop[1])])) {
                text = std::string_view(q, static_cast<size_t>(stop - q));
                p = stop;
                return true;
            }
        }
        return TextGeneral(text);
    }

    [[gnu::noinline]] bool TextGeneral(std::string_view& text) {
        int pieces = 0;
        for (;;) {
            if (p == end) {
                Fail("unclosed element", p);
            }
            std::string_view piece;
            if (*p != '<') {
                const char* stop = SkipText(p);
                piece = std::string_view(p, static_cast<size_t>(stop - p));
                p = stop;
            } else if (end - p >= 2 &&
                       (p[1] == '/' || xmlreader::kChars.nameStart[xmlreader::U(p[1])])) {
                // A tag ends the text and stays for the next call.
                break;
            } else {
                Tok tok = Next();
                if (tok != Tok::Text) {
                    p = tokenStart;
                    break;
                }
                piece = tokText;
            }
            if (pieces == 0) {
                text = piece;
            } else {
                if (pieces == 1) {
                    joined.assign(text.data(), text.size());
                }
                joined.append(piece.data(), piece.size());
                text = joined;
            }
            ++pieces;
        }
        return pieces > 0;
    }

    // Most elements are left once their content has been read, right before their own end tag.
    [[gnu::always_inline]] void Leave() {
        Check();
        if (stack.empty()) {
            return;
        }
        const Open& open = stack.back();
        if (!open.empty) {
            if (const char* after = SameEndTag(SkipText(p), open)) {
                Pop();
                p = after;
                return;
            }
        }
        LeaveGeneral();
    }

    // A scalar's text is nearly always one run of characters right before the element's own end
    // tag: both are taken in one step. Anything else reads as Text and then Leave.
    [[gnu::always_inline]] bool TextAndLeave(std::string_view& text) {
        Check();
        if (!stack.empty()) {
            const Open& open = stack.back();
            if (!open.empty) {
                const char* q = p;
                const char* stop = q != end && *q != '<' ? SkipText(q) : q;
                if (const char* after = SameEndTag(stop, open)) {
                    const bool got = stop != q;
                    if (got) {
                        text = std::string_view(q, static_cast<size_t>(stop - q));
                    }
                    Pop();
                    p = after;
                    return got;
                }
            }
        }
        const bool got = Text(text);
        Leave();
        return got;
    }

    // The position after exactly these bytes at q, else null.
    const char* After(const char* q, std::string_view bytes) const {
        return static_cast<size_t>(end - q) >= bytes.size() &&
                       std::memcmp(q, bytes.data(), bytes.size()) == 0
                   ? q + bytes.size()
                   : nullptr;
    }

    // The text run starting at q: up to the next '<' or the end.
    const char* TextEnd(const char* q) const {
        return q != end && *q != '<' ? SkipText(q) : q;
    }

    // An element holding one run of plain text, as a scalar's type element is written, at q (the
    // text before it skipped): the position after its end tag, else null. Each step is the one
    // the element-by-element reading takes on the same bytes (a bare name, one text run, the end
    // tag spelt as its start tag), so both readings agree; anything they would read differently
    // is not taken here.
    const char* TextElementAt(const char* q, std::string_view& name, std::string_view& text) const {
        q = SkipText(q);
        if (end - q < 2 || !xmlreader::kChars.nameStart[xmlreader::U(q[1])]) {
            return nullptr;
        }
        const char* start = q + 1;
        const char* n = start + 1;
        while (n != end && xmlreader::kChars.name[xmlreader::U(*n)]) {
            ++n;
        }
        if (n == end || *n != '>') {
            return nullptr;
        }
        name = std::string_view(start, static_cast<size_t>(n - start));
        q = n + 1;
        const char* stop = TextEnd(q);
        text = std::string_view(q, static_cast<size_t>(stop - q));
        return SameEndTag(stop, Open{start, name.size(), false});
    }

    // A struct member with one element of plain text for its value, at q: the position after it,
    // else null.
    const char* SimpleMemberAt(const char* q, std::string_view& name, std::string_view& type,
                               std::string_view& text) const {
        q = After(SkipText(q), "<member>");
        if (q == nullptr || (q = After(SkipText(q), "<name>")) == nullptr) {
            return nullptr;
        }
        const char* stop = TextEnd(q);
        name = std::string_view(q, static_cast<size_t>(stop - q));
        if ((q = After(stop, "</name>")) == nullptr ||
            (q = After(SkipText(q), "<value>")) == nullptr ||
            (q = TextElementAt(q, type, text)) == nullptr ||
            (q = After(SkipText(q), "</value>")) == nullptr ||
            (q = After(SkipText(q), "</member>")) == nullptr) {
            return nullptr;
        }
        return q;
    }

    // Where a lookahead may start: the cursor, unless the element-by-element calls would read
    // nothing here.
    const char* LookStart() const {
        return ready && !stack.empty() && !stack.back().empty ? p : nullptr;
    }

    [[gnu::noinline]] void LeaveGeneral() {
        if (stack.back().empty) {
            Pop();
            return;
        }
        const size_t target = stack.size() - 1;
        while (stack.size() > target) {
            p = SkipText(p);
            switch (Next()) {
                case Tok::Text:
                    break;
                case Tok::Start:
                    if (!tokEmpty) {
                        stack.push_back(Open{tokName, tokNameLength, false});
                    }
                    break;
                case Tok::End:
                    CloseCurrent();
                    break;
                case Tok::Eof:
                    Fail("unclosed element", p);
            }
        }
    }
};
