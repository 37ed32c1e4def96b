#include "base/XMLNavigator.h"

#include <string>

XMLNavigator::XMLNavigator() : impl_(std::make_unique<Impl>()) {}

XMLNavigator::~XMLNavigator() = default;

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
