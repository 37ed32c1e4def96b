#pragma once

#include <memory>
#include <string_view>

#include "base/XMLBuffer.h"
#include "base/XMLElem.h"

// Forward-only reader over one XML document, element by element in document order, reading the
// text in place (no tree is built).
//
// The reader always stands inside one "current" element (at first the document itself).
// GetNextElement enters the next child element of the current one; when there is none it leaves
// the current element instead, so its parent becomes current, and returns false. Text between
// tags is skipped; GetElementText gives the character data that follows in the current element
// exactly as the document holds it (entities are not decoded, line ends are not changed, blanks
// are kept; CDATA sections are delivered as text, comments and processing instructions are read
// past). LeaveElement reads past the rest of the current element.
//
// Everything the reader passes over is checked: malformed input raises XMLException from the
// operation that meets it, never a crash, and every later call raises it again. ReadToEnd checks
// what the caller did not read, so that a document is accepted only when it is well-formed as a
// whole. End tags match their start tags ignoring ASCII letter case, as element names are
// compared throughout the protocol. Entities are never expanded (so no entity can grow).
//
// One reader per parse, used by one thread. The source buffer must outlive the reader.
class XMLNavigator {
    struct Impl;

public:
    XMLNavigator();
    ~XMLNavigator();
    XMLNavigator(const XMLNavigator&) = delete;
    XMLNavigator& operator=(const XMLNavigator&) = delete;

    // The buffer must outlive the reader. Always returns true: errors surface on navigation.
    bool SetXMLSource(const XMLBuffer& source);
    // The same over text held elsewhere, read in place; the text must outlive the reader.
    bool SetXMLSource(std::string_view source);

    bool GetNextElement(XMLElem& elem);
    bool GetElementText(XMLBuffer& text);
    void LeaveElement();

    // The same without copying: the views stay valid until the next call on this reader (the
    // name until the reader is given another source).
    bool GetNextElement(std::string_view& name);
    bool GetElementText(std::string_view& text);
    // GetElementText(text) then LeaveElement in one step: the element's text (false when it has
    // none), and the reader past the element. The view stays valid until the next call.
    bool GetElementTextAndLeave(std::string_view& text);

    // GetNextElement(name) for a caller that expects one name: an element spelt exactly as
    // spelling (a well-formed name) is recognised without reading its name a byte at a time.
    enum class Found { None, Spelt, Other };
    Found GetNextElementSpelt(std::string_view spelling, std::string_view& name);

    // A member of a struct as the protocol writes it, with one element of plain text for its value:
    // <member><name>N</name><value><T>text</T></value></member>, tags spelt alike at both ends,
    // text between tags skipped as everywhere else. The views point into the source; the texts
    // are as the document holds them.
    struct SimpleMember {
        std::string_view name;
        std::string_view type;
        std::string_view text;
    };

    // A look at the unread text for a caller that reads a whole run of elements written the usual
    // way in one go: each step takes exactly what the element-by-element calls would read on the
    // same bytes (text between tags skipped) and fails, standing still, on anything else. The
    // reader itself moves only on Take. Nothing is taken where those calls would read nothing
    // (no source, after a fault, at the document level, inside an empty-element tag).
    class Lookahead {
    public:
        // Text skipped, then exactly these bytes: a bare tag spelt as the protocol spells it.
        bool Tag(std::string_view tag);
        // A simple member (see SimpleMember).
        bool Member(SimpleMember& member);
        // An element holding one run of plain text (a scalar's type element): its name and its
        // text as the document holds it.
        bool TextElement(std::string_view& name, std::string_view& text);
        // Where the next tag begins, the text before it skipped; null when nothing is taken.
        const char* NextTag() const;
        // Right after the last step taken.
        const char* Here() const { return at_; }

    private:
        friend class XMLNavigator;
        Lookahead(const Impl* impl, const char* at) : impl_(impl), at_(at) {}

        const Impl* impl_;
        const char* at_;
    };
    Lookahead Look() const;
    // Moves past what the lookahead took, which must be whole elements closed where they opened.
    void Take(const Lookahead& look);

    // Reads past everything not read yet; raises XMLException when the document is not
    // well-formed to its end (unclosed elements, a second root element, text outside the root).
    void ReadToEnd();

    // Number of elements entered and not yet left (0 at the document level).
    int Depth() const;

private:
    static std::unique_ptr<Impl>& Spare();
    std::unique_ptr<Impl> impl_;
};

#include "base/XMLNavigatorImpl.h"

inline bool XMLNavigator::GetNextElement(std::string_view& name) {
    if (!impl_->NextElement()) {
        return false;
    }
    name = impl_->stack.back().Name();
    return true;
}

inline XMLNavigator::Found XMLNavigator::GetNextElementSpelt(std::string_view spelling,
                                                             std::string_view& name) {
    bool spelt;
    if (!impl_->NextElement(spelling, spelt)) {
        return Found::None;
    }
    name = impl_->stack.back().Name();
    return spelt ? Found::Spelt : Found::Other;
}

inline bool XMLNavigator::GetElementText(std::string_view& text) {
    return impl_->Text(text);
}

inline void XMLNavigator::LeaveElement() {
    impl_->Leave();
}

inline bool XMLNavigator::GetElementTextAndLeave(std::string_view& text) {
    return impl_->TextAndLeave(text);
}

inline XMLNavigator::Lookahead XMLNavigator::Look() const {
    return Lookahead(impl_.get(), impl_->LookStart());
}

inline bool XMLNavigator::Lookahead::Tag(std::string_view tag) {
    if (at_ == nullptr) {
        return false;
    }
    const char* q = impl_->After(impl_->SkipText(at_), tag);
    if (q == nullptr) {
        return false;
    }
    at_ = q;
    return true;
}

inline bool XMLNavigator::Lookahead::Member(SimpleMember& member) {
    if (at_ == nullptr) {
        return false;
    }
    const char* q = impl_->SimpleMemberAt(at_, member.name, member.type, member.text);
    if (q == nullptr) {
        return false;
    }
    at_ = q;
    return true;
}

inline bool XMLNavigator::Lookahead::TextElement(std::string_view& name, std::string_view& text) {
    if (at_ == nullptr) {
        return false;
    }
    const char* q = impl_->TextElementAt(at_, name, text);
    if (q == nullptr) {
        return false;
    }
    at_ = q;
    return true;
}

inline const char* XMLNavigator::Lookahead::NextTag() const {
    return at_ == nullptr ? nullptr : impl_->SkipText(at_);
}

inline void XMLNavigator::Take(const Lookahead& look) {
    if (look.at_ != nullptr && look.impl_ == impl_.get()) {
        impl_->p = look.at_;
        impl_->attrs.clear();
    }
}
