/*
 * Implements the base shared by every link message: converting the decimal id text to and from a
 * 64-bit number, writing the XML declaration and each parameter wrapped in param lines, and
 * reading an answer document. ParseResponse works only on a request. It asks the request for a
 * typed answer, then for a fault answer, and ReadAnswer sends the element that follows
 * methodResponse to parseParams or parseFault. Any exception while building or reading an answer
 * ends that attempt with no result.
 */
#include "protocol/XmlRpcMethod.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "base/XMLNavigator.h"
#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "protocol/XmlRpcResponseMethod.h"
#include "xmlrpc/AsciiCase.h"
#include "xmlrpc/XmlRpcTextSize.h"

// Skips blanks (space, and tab through carriage return) and one '+'. A '-' or any other character
// stops the read, so "  +42x" gives 42 and "-5" gives 0.
uint64_t IdFromString(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    if (i < text.size() && text[i] == '+') {
        ++i;
    }
    uint64_t value = 0;
    // Nineteen digits never overflow: the usual id is read without a test per digit.
    const size_t safe = std::min(text.size(), i + 19);
    for (; i < safe && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // Past nineteen digits, each step checks that value*10+digit still fits. With value
    // 1844674407370955161, digit 5 gives exactly the maximum, while digit 6 returns the maximum at
    // once, whatever digits follow.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (value > (kMax - digit) / 10) {
            return kMax;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::string IdToString(uint64_t id) {
    return std::to_string(id);
}

XmlRpcMethod::XmlRpcMethod(int kind, int methodIndex) : kind_(kind), methodIndex_(methodIndex) {}

XmlRpcMethod::~XmlRpcMethod() = default;

bool XmlRpcMethod::toXml(std::string& out) const {
    // Room for a typical short document is reserved up front; the declaration is appended after
    // whatever out already holds.
    out.reserve(out.size() + 1024);
    out += "<?xml version=\"1.0\"?>\r\n";
    return true;
}

const char* XmlRpcMethod::GetMethodName() const {
    return ::GetMethodName(methodIndex_);
}

uint64_t XmlRpcMethod::GetId() const {
    // An id whose text has no leading digits reads as 0, the same as no id at all.
    return id_ ? IdFromString(id_->Get()) : 0;
}

bool XmlRpcMethod::SetId(uint64_t id) {
    if (!id_) {
        id_ = std::make_unique<XmlRpcValueString>();
    }
    id_->Set(IdToString(id));
    return true;
}

bool XmlRpcMethod::WriteParam(std::string& out, const XmlRpcValue* value) {
    if (value == nullptr) {
        return true;
    }
    // The lists (extensions, calls, presence) make the large documents: their room, with the
    // document's end and a short parameter after them, is taken in one step.
    if (value->Type() == XmlRpcTypeArray || value->Type() == XmlRpcTypeStruct) {
        constexpr size_t kRoomAfter = 128;
        out.reserve(out.size() + XmlRpcTextSize(*value) + kRoomAfter);
    }
    out += "<param>\r\n";
    if (!value->write(out)) {
        return false;
    }
    out += "</param>\r\n";
    return true;
}

bool XmlRpcMethod::WriteParams(std::string& out, std::initializer_list<const XmlRpcValue*> values) {
    for (const XmlRpcValue* value : values) {
        if (!WriteParam(out, value)) {
            return false;
        }
    }
    return true;
}

namespace {

// Only "params" and "fault" are accepted as the first child, compared without regard to case; any
// other name fails the read.
bool ReadAnswer(XmlRpcResponseMethod& answer, std::string_view document) {
    try {
        XMLNavigator nav;
        nav.SetXMLSource(document);
        if (!ExpectElement(nav, "methodResponse")) {
            return false;
        }
        std::string_view name;
        if (!nav.GetNextElement(name)) {
            return false;
        }
        bool read = false;
        if (EqualsNoCase(name, "params")) {
            read = answer.parseParams(nav);
        } else if (EqualsNoCase(name, "fault")) {
            read = answer.parseFault(nav);
        }
        if (read) {
            // Only a document that is well-formed to its end is an answer.
            nav.ReadToEnd();
        }
        return read;
    } catch (const std::exception&) {
        // An answer that cannot be read is no answer; the request then fails by its time-out.
        return false;
    }
}

}  // namespace

std::unique_ptr<XmlRpcResponseMethod> XmlRpcMethod::ParseResponse(const char* document) const {
    if (document == nullptr) {
        return nullptr;
    }
    return ParseResponse(std::string_view(document));
}

std::unique_ptr<XmlRpcResponseMethod> XmlRpcMethod::ParseResponse(std::string_view document) const {
    // An answer object has no newResponse, so asking one to parse an answer gives null.
    const auto* request = dynamic_cast<const XmlRpcRequestMethod*>(this);
    if (request == nullptr) {
        return nullptr;
    }
    for (bool fault : {false, true}) {
        // A fresh answer is made for each try, so values left behind by a failed typed read never
        // reach the fault answer.
        std::unique_ptr<XmlRpcResponseMethod> answer;
        try {
            answer = request->newResponse(fault);
        } catch (const std::exception&) {
            answer.reset();
        }
        if (answer && ReadAnswer(*answer, document)) {
            return answer;
        }
    }
    return nullptr;
}
