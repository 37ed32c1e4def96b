#include "base/XMLNavigator.h"

#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define HALYX_NAVIGATOR_STATE_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
#define HALYX_NAVIGATOR_STATE_PLAIN 1
#endif
#endif

// The network thread makes a reader for every document it receives: the state of the last one
// ended on a thread is kept for the next one there, rather than allocated and set up again.
// Sanitizer builds allocate every time, so that a use after the reader's end still shows.
std::unique_ptr<XMLNavigator::Impl>& XMLNavigator::Spare() {
    thread_local std::unique_ptr<Impl> spare;
    return spare;
}

XMLNavigator::XMLNavigator() {
#if !defined(HALYX_NAVIGATOR_STATE_PLAIN)
    if (std::unique_ptr<Impl>& spare = Spare()) {
        impl_ = std::move(spare);
        // What SetXMLSource does not set again: a reader without a source reads nothing.
        impl_->ready = false;
        impl_->error.clear();
        impl_->stack.clear();
        impl_->attrs.clear();
        return;
    }
#endif
    impl_ = std::make_unique<Impl>();
}

XMLNavigator::~XMLNavigator() {
#if !defined(HALYX_NAVIGATOR_STATE_PLAIN)
    if (std::unique_ptr<Impl>& spare = Spare(); !spare) {
        spare = std::move(impl_);
    }
#endif
}

bool XMLNavigator::SetXMLSource(const XMLBuffer& source) {
    return SetXMLSource(source.View());
}

bool XMLNavigator::SetXMLSource(std::string_view source) {
    Impl& d = *impl_;
    d.begin = source.data();
    d.p = d.begin;
    // A UTF-8 byte order mark is no content.
    if (source.size() >= 3 && std::memcmp(d.begin, "\xEF\xBB\xBF", 3) == 0) {
        d.p += 3;
    }
    d.end = d.begin + source.size();
    d.ready = true;
    d.error.clear();
    d.stack.clear();
    d.rootSeen = false;
    d.rootClosed = false;
    return true;
}

bool XMLNavigator::GetNextElement(XMLElem& elem) {
    if (!impl_->NextElement()) {
        return false;
    }
    elem.name.Set(impl_->stack.back().Name());
    elem.attrs.Clear();
    for (const auto& attr : impl_->attrs) {
        elem.attrs.Add(std::string(attr.first), std::string(attr.second));
    }
    return true;
}

bool XMLNavigator::GetElementText(XMLBuffer& text) {
    std::string_view view;
    if (!impl_->Text(view)) {
        return false;
    }
    text.Set(view);
    return true;
}

void XMLNavigator::ReadToEnd() {
    Impl& d = *impl_;
    d.Check();
    for (;;) {
        if (!d.stack.empty()) {
            d.Leave();
            continue;
        }
        if (!d.NextAtDocumentLevel()) {
            return;
        }
    }
}

int XMLNavigator::Depth() const {
    return static_cast<int>(impl_->stack.size());
}
