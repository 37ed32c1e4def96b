#include "base/XMLNavigator.h"

#include <string>

#include <pugixml.hpp>

#include "base/XMLException.h"

namespace {

// Entities stay raw for the callers, line ends stay as sent, and text made only of blanks is kept
// (a single blank is a meaningful parameter). Declarations, comments and processing instructions
// are read past.
constexpr unsigned kParseFlags = pugi::parse_cdata | pugi::parse_ws_pcdata;

bool IsText(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

}  // namespace

struct XMLNavigator::Impl {
    pugi::xml_document doc;
    const XMLBuffer* source = nullptr;
    bool loaded = false;
    std::string error;
    pugi::xml_node current;
    pugi::xml_node lastChild;
    int depth = 0;

    void EnsureLoaded() {
        if (loaded) {
            if (!error.empty()) {
                throw XMLException(error);
            }
            return;
        }
        loaded = true;
        if (source == nullptr) {
            error = "no XML source";
            throw XMLException(error);
        }
        pugi::xml_parse_result result =
            doc.load_buffer(source->Data(), source->Length(), kParseFlags, pugi::encoding_utf8);
        if (!result) {
            error = std::string("malformed XML: ") + result.description() + " at offset " +
                    std::to_string(result.offset);
            doc.reset();
            throw XMLException(error);
        }
        current = doc;
    }

    void Leave() {
        if (current != doc) {
            lastChild = current;
            current = current.parent();
            --depth;
        }
    }
};

XMLNavigator::XMLNavigator() : impl_(std::make_unique<Impl>()) {}

XMLNavigator::~XMLNavigator() = default;

bool XMLNavigator::SetXMLSource(const XMLBuffer& source) {
    impl_->doc.reset();
    impl_->source = &source;
    impl_->loaded = false;
    impl_->error.clear();
    impl_->current = pugi::xml_node();
    impl_->lastChild = pugi::xml_node();
    impl_->depth = 0;
    return true;
}

bool XMLNavigator::GetNextElement(XMLElem& elem) {
    Impl& d = *impl_;
    d.EnsureLoaded();
    pugi::xml_node node = d.lastChild ? d.lastChild.next_sibling() : d.current.first_child();
    while (node && node.type() != pugi::node_element) {
        node = node.next_sibling();
    }
    if (!node) {
        d.Leave();
        return false;
    }
    d.current = node;
    d.lastChild = pugi::xml_node();
    ++d.depth;
    elem.name.Set(node.name());
    elem.attrs.Clear();
    for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
        elem.attrs.Add(attr.name(), attr.value());
    }
    return true;
}

bool XMLNavigator::GetElementText(XMLBuffer& text) {
    Impl& d = *impl_;
    d.EnsureLoaded();
    pugi::xml_node child = d.current.first_child();
    while (child && !IsText(child)) {
        child = child.next_sibling();
    }
    if (!child) {
        return false;
    }
    pugi::xml_node next = child.next_sibling();
    while (next && !IsText(next)) {
        next = next.next_sibling();
    }
    if (!next) {
        text.Set(std::string_view(child.value()));
        return true;
    }
    // Text split by comments or CDATA sections is delivered joined.
    std::string joined;
    for (; child; child = child.next_sibling()) {
        if (IsText(child)) {
            joined += child.value();
        }
    }
    text.Set(joined);
    return true;
}

void XMLNavigator::LeaveElement() {
    impl_->EnsureLoaded();
    impl_->Leave();
}

int XMLNavigator::Depth() const {
    return impl_->depth;
}
