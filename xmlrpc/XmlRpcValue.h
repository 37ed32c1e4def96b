#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class XMLNavigator;

// Type tags of the protocol's values, with the element name each one is written under.
enum XmlRpcValueType : int {
    XmlRpcTypeInt = 0,       // "int" (also read as "i4")
    XmlRpcTypeBool = 1,      // "boolean"
    XmlRpcTypeDouble = 2,    // "double"
    XmlRpcTypeDateTime = 3,  // "dateTime.iso8601"
    XmlRpcTypeString = 4,    // "string"
    XmlRpcTypeBase64 = 5,    // "base64"
    XmlRpcTypeArray = 6,     // "array"
    XmlRpcTypeStruct = 7,    // "struct"
};

// Arrays and structs nested deeper than this fail to read, so a peer cannot exhaust the stack.
constexpr int kMaxXmlRpcNesting = 64;

// One typed protocol value that writes and reads itself. Values live on the heap and have exactly
// one owner (a method object, an array or a struct).
class XmlRpcValue {
public:
    virtual ~XmlRpcValue() = default;
    XmlRpcValue(const XmlRpcValue&) = delete;
    XmlRpcValue& operator=(const XmlRpcValue&) = delete;

    // Appends "<value><type>...</type></value>" and CR LF to out.
    virtual bool write(std::string& out) const = 0;
    // Fills the value; the reader stands inside the type element and is left inside "value".
    virtual bool read(XMLNavigator& nav) = 0;

    XmlRpcValueType Type() const { return type_; }
    const char* TypeName() const;

    // Every received document makes and drops a few dozen values: their blocks come from a
    // per-thread cache (ValueBlockCache.h) rather than the general allocator.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

protected:
    explicit XmlRpcValue(XmlRpcValueType type) : type_(type) {}

private:
    XmlRpcValueType type_;
};

// The element name of a type tag ("int", "boolean" ...); "" for an unknown tag.
const char* XmlRpcTypeName(int type);

// A new empty value for a type element name (ASCII case ignored, "i4" reads as int); null for a
// name that is none of the eight.
std::unique_ptr<XmlRpcValue> CreateXmlRpcValue(std::string_view typeName);

// A string or an int read from the text of its type element as the document holds it (type names
// as CreateXmlRpcValue takes them); null for any other type, whose value is read element by
// element. The steps that read a scalar in one go share it, so they read it as the general
// reading does.
std::unique_ptr<XmlRpcValue> ReadScalarText(std::string_view typeName, std::string_view text);

// Moves to the next element, which must be "value", then into its type element, and returns an
// empty value of that type (not yet read). Null when there is no such element, it is not "value",
// it has no type element or the type is unknown.
std::unique_ptr<XmlRpcValue> ReadXmlRpcValue(XMLNavigator& nav);

// Moves to the next element and compares its name (ASCII case ignored). ExpectElement turns a
// reader exception into a mismatch; the unguarded form lets it pass.
bool ExpectElement(XMLNavigator& nav, std::string_view name);
bool ExpectElementUnguarded(XMLNavigator& nav, std::string_view name);

// What the next element turned out to be; the parameter and container readers need to tell
// "nothing more" (the reader has left the container) from "something else" (it stands inside it).
enum class NextElement { Match, None, Other };
NextElement ExpectElementEx(XMLNavigator& nav, std::string_view name);

// Like ReadXmlRpcValue, telling an absent value element (None) from an unusable one (Other).
NextElement ReadXmlRpcValueEx(XMLNavigator& nav, std::unique_ptr<XmlRpcValue>& value);

// Counts the arrays and structs being read on this thread; Ok() is false past the nesting limit.
class XmlRpcNestingGuard {
public:
    XmlRpcNestingGuard();
    ~XmlRpcNestingGuard();
    XmlRpcNestingGuard(const XmlRpcNestingGuard&) = delete;
    XmlRpcNestingGuard& operator=(const XmlRpcNestingGuard&) = delete;
    bool Ok() const;
};

// The value as T when its tag is T's, else null. T::kType names the tag.
template <class T>
T* XmlRpcCast(XmlRpcValue* value) {
    return (value != nullptr && value->Type() == T::kType) ? static_cast<T*>(value) : nullptr;
}
template <class T>
const T* XmlRpcCast(const XmlRpcValue* value) {
    return (value != nullptr && value->Type() == T::kType) ? static_cast<const T*>(value) : nullptr;
}
