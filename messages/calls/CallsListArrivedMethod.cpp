/*
 * Carries the list of active calls as an id, a text and an array of per-call structs. SetParams
 * turns each ActiveCallInfo into a struct, and execute rebuilds the list through ReadCall, which
 * fills only the fields whose members are present with the right type. StartTime travels as
 * decimal text, written with std::to_string and read back by ParseStartTime, so a round trip keeps
 * the value exactly.
 */
#include "messages/calls/CallsListArrivedMethod.h"

#include <limits>

#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueStruct.h"

namespace {

// Works field by field, so a struct missing members still yields an entry with defaults.
ActiveCallInfo ReadCall(const XmlRpcValueStruct& call) {
    ActiveCallInfo info;
    if (const auto* id = call.FindAs<XmlRpcValueString>("CallID")) {
        info.callId = IdFromString(id->Get());
    }
    // Parsed into scratch records and copied whether or not the parse succeeded.
    if (const auto* caller = call.FindAs<XmlRpcValueString>("Caller")) {
        PartyInfo party;
        party.Parse(caller->Get());
        info.caller = party;
    }
    if (const auto* callee = call.FindAs<XmlRpcValueString>("Callee")) {
        PartyInfo party;
        party.Parse(callee->Get());
        info.callee = party;
    }
    if (const auto* guid = call.FindAs<XmlRpcValueString>("CallGUID")) {
        info.callGuid = guid->Get();
    }
    if (const auto* start = call.FindAs<XmlRpcValueString>("StartTime")) {
        info.startTime = CallsListArrivedMethod::ParseStartTime(start->Get());
    }
    if (const auto* hold = call.FindAs<XmlRpcValueInt>("OnHold")) {
        // Any non-zero int counts as on hold, although SetParams writes only 0 or 1.
        info.onHold = hold->Get() != 0;
    }
    return info;
}

}  // namespace

int64_t CallsListArrivedMethod::ParseStartTime(const std::string& text) {
    size_t i = 0;
    // Skips the same blanks as isspace in the C locale: space, and tab through carriage return.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a magnitude so the most negative number still fits.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        unsigned digit = static_cast<unsigned>(text[i] - '0');
        // Checks for overflow before multiplying. For a positive text the limit is 2^63-1, so with
        // magnitude 922337203685477580 a digit 8 gives (limit-8)/10 = 922337203685477579, which is
        // smaller, and the result clamps to max; a digit 7 passes and yields exactly max.
        if (magnitude > (limit - digit) / 10) {
            return negative ? std::numeric_limits<int64_t>::min()
                            : std::numeric_limits<int64_t>::max();
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        // Negating 2^63 as int64_t would overflow, so that one magnitude maps straight to min.
        return magnitude == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min()
                                                : -static_cast<int64_t>(magnitude);
    }
    // Digits stop at the first non-digit, so "12ab" gives 12 and "ab" gives 0.
    return static_cast<int64_t>(magnitude);
}

bool CallsListArrivedMethod::SetParams(uint64_t id, const std::string& text,
                                       const ActiveCallInfoList& calls) {
    SetId(id);
    SetSlot(text_, text);
    XmlRpcValueArray& array = MakeSlot(calls_);
    for (const ActiveCallInfo& call : calls) {
        auto entry = std::make_unique<XmlRpcValueStruct>();
        entry->AddMember("CallID", std::make_unique<XmlRpcValueString>(IdToString(call.callId)));
        entry->AddMember("Caller", std::make_unique<XmlRpcValueString>(call.caller.Address()));
        entry->AddMember("Callee", std::make_unique<XmlRpcValueString>(call.callee.Address()));
        entry->AddMember("CallGUID", std::make_unique<XmlRpcValueString>(call.callGuid));
        entry->AddMember("StartTime",
                         std::make_unique<XmlRpcValueString>(std::to_string(call.startTime)));
        entry->AddMember("OnHold", std::make_unique<XmlRpcValueInt>(call.onHold ? 1 : 0));
        array.Append(std::move(entry));
    }
    return true;
}

bool CallsListArrivedMethod::toXml(std::string& out) const {
    // The array is required here even though parseParams accepts its absence, so a parsed message
    // without an array cannot be written back.
    if (!id_ || !text_ || !calls_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), text_.get(), calls_.get()});
}

bool CallsListArrivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(text_) && params.OptionalLenient(calls_) &&
           params.End();
}

void CallsListArrivedMethod::execute(IRpcCallback& callback) {
    if (!id_ || !text_) {
        return;
    }
    ActiveCallInfoList calls;
    if (calls_) {
        for (size_t i = 0; i < calls_->Size(); ++i) {
            if (const auto* call = XmlRpcCast<XmlRpcValueStruct>(calls_->At(i))) {
                calls.push_back(ReadCall(*call));
            }
        }
    }
    callback.OnCallsListArrived(GetId(), text_->Get(), calls);
}
