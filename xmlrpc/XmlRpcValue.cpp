/*
 * Holds what all value types share: their blocks come from the per-thread cache, their tags map to
 * element names, and a factory turns a type element's name into an empty value. The element
 * helpers wrap the navigator so callers can tell apart a matching element, the end of the
 * enclosing element and anything else. ReadXmlRpcValueEx builds on ExpectElementEx, and the
 * parameter and container readers build on both. A thread-local counter tracks how deeply arrays
 * and structs are being read.
 */
#include "xmlrpc/XmlRpcValue.h"

#include "base/XMLException.h"
#include "base/XMLNavigator.h"
#include "xmlrpc/AsciiCase.h"
#include "xmlrpc/ValueBlockCache.h"
#include "xmlrpc/XmlRpcValueArray.h"
#include "xmlrpc/XmlRpcValueBase64.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueDateTime.h"
#include "xmlrpc/XmlRpcValueDouble.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"
#include "xmlrpc/XmlRpcValueStruct.h"

namespace {

// Indexed by XmlRpcValueType, so the order must follow the enum's values.
constexpr const char* kTypeNames[] = {"int",    "boolean", "double", "dateTime.iso8601",
                                      "string", "base64",  "array",  "struct"};

// Kept per thread, so readers on different threads keep separate depths.
thread_local int tNesting = 0;

}  // namespace

XmlRpcNestingGuard::XmlRpcNestingGuard() {
    ++tNesting;
}
XmlRpcNestingGuard::~XmlRpcNestingGuard() {
    --tNesting;
}
bool XmlRpcNestingGuard::Ok() const {
    // A guard is counted when it is made, so the 64th nested one passes and the 65th fails.
    return tNesting <= kMaxXmlRpcNesting;
}

const char* XmlRpcTypeName(int type) {
    if (type < 0 || type >= static_cast<int>(std::size(kTypeNames))) {
        return "";
    }
    return kTypeNames[type];
}

void* XmlRpcValue::operator new(std::size_t size) {
    return ValueBlockCache::Take(size);
}

// The virtual destructor makes this sized delete receive the dynamic type's size, the same size
// new asked for. As a result, the block returns to the shelf it came from.
void XmlRpcValue::operator delete(void* block, std::size_t size) noexcept {
    ValueBlockCache::Give(block, size);
}

const char* XmlRpcValue::TypeName() const {
    return XmlRpcTypeName(type_);
}

std::unique_ptr<XmlRpcValue> CreateXmlRpcValue(std::string_view typeName) {
    // Sorted by length first: this runs for every value of every document.
    switch (typeName.size()) {
        case 2:
            if (EqualsNoCase(typeName, "i4")) {
                return std::make_unique<XmlRpcValueInt>();
            }
            break;
        case 3:
            if (EqualsNoCase(typeName, "int")) {
                return std::make_unique<XmlRpcValueInt>();
            }
            break;
        case 5:
            if (EqualsNoCase(typeName, "array")) {
                return std::make_unique<XmlRpcValueArray>();
            }
            break;
        case 6:
            if (EqualsNoCase(typeName, "string")) {
                return std::make_unique<XmlRpcValueString>();
            }
            if (EqualsNoCase(typeName, "struct")) {
                return std::make_unique<XmlRpcValueStruct>();
            }
            if (EqualsNoCase(typeName, "double")) {
                return std::make_unique<XmlRpcValueDouble>();
            }
            if (EqualsNoCase(typeName, "base64")) {
                return std::make_unique<XmlRpcValueBase64>();
            }
            break;
        case 7:
            if (EqualsNoCase(typeName, "boolean")) {
                return std::make_unique<XmlRpcValueBool>();
            }
            break;
        case 16:
            if (EqualsNoCase(typeName, "dateTime.iso8601")) {
                return std::make_unique<XmlRpcValueDateTime>();
            }
            break;
        default:
            break;
    }
    return nullptr;
}

std::unique_ptr<XmlRpcValue> ReadScalarText(std::string_view typeName, std::string_view text) {
    // The two types spelt as the protocol spells them are made directly; any other spelling goes
    // through the general look-up.
    if (typeName == "string") {
        auto value = std::make_unique<XmlRpcValueString>();
        value->ReadText(text);
        return value;
    }
    if (typeName == "int") {
        return std::make_unique<XmlRpcValueInt>(XmlRpcValueInt::ParseText(text));
    }
    // Other spellings, such as "i4" or "STRING", go through the factory. XmlRpcCast matches exact
    // tags only, so base64, dateTime and every other type yield null here, and the new value is
    // destroyed.
    std::unique_ptr<XmlRpcValue> value = CreateXmlRpcValue(typeName);
    if (auto* number = XmlRpcCast<XmlRpcValueInt>(value.get())) {
        number->ReadText(text);
        return value;
    }
    if (auto* string = XmlRpcCast<XmlRpcValueString>(value.get())) {
        string->ReadText(text);
        return value;
    }
    return nullptr;
}

NextElement ExpectElementEx(XMLNavigator& nav, std::string_view name) {
    std::string_view found;
    switch (nav.GetNextElementSpelt(name, found)) {
        case XMLNavigator::Found::None:
            return NextElement::None;
        case XMLNavigator::Found::Spelt:
            return NextElement::Match;
        case XMLNavigator::Found::Other:
            break;
    }
    // When the navigator does not report the name as spelt, the found name is compared ignoring
    // ASCII case, so "Param" still matches "param".
    return EqualsNoCase(found, name) ? NextElement::Match : NextElement::Other;
}

bool ExpectElementUnguarded(XMLNavigator& nav, std::string_view name) {
    return ExpectElementEx(nav, name) == NextElement::Match;
}

bool ExpectElement(XMLNavigator& nav, std::string_view name) {
    try {
        return ExpectElementUnguarded(nav, name);
    } catch (const XMLException&) {
        return false;
    }
}

NextElement ReadXmlRpcValueEx(XMLNavigator& nav, std::unique_ptr<XmlRpcValue>& value) {
    // The value is cleared first, so it is null on every outcome but Match.
    value.reset();
    const NextElement found = ExpectElementEx(nav, "value");
    if (found != NextElement::Match) {
        return found;
    }
    std::string_view name;
    // A "value" with no child element is unusable here.
    if (!nav.GetNextElement(name)) {
        return NextElement::Other;
    }
    value = CreateXmlRpcValue(name);
    return value ? NextElement::Match : NextElement::Other;
}

std::unique_ptr<XmlRpcValue> ReadXmlRpcValue(XMLNavigator& nav) {
    std::unique_ptr<XmlRpcValue> value;
    ReadXmlRpcValueEx(nav, value);
    return value;
}
