/*
 * Converts a call detail record and its optional media statistics between CdrInfo and
 * CdrStatistics on one side and XML-RPC structs on the other. setParams and setStatistics build
 * the structs for sending, toXml writes the id, number, record and statistics in that order, and
 * parseParams reads them back. On receipt, execute rebuilds a CdrInfo with ReadRecord and a
 * CdrStatistics with ReadStatistics and passes them to the callback. The helpers in the anonymous
 * namespace hold the typing rules for each member, both for writing and for reading.
 */
#include "messages/files/CDRArrivedMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/WireLimits.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueString.h"

namespace {

void AddText(XmlRpcValueStruct& s, const char* name, const std::string& text) {
    s.AddMember(name, std::make_unique<XmlRpcValueString>(text));
}

void AddInt(XmlRpcValueStruct& s, const char* name, int32_t value) {
    s.AddMember(name, std::make_unique<XmlRpcValueInt>(value));
}

// Reading: a member taken when present with its type; a required one that is not there stops the
// record.
bool TakeText(const XmlRpcValueStruct& s, const char* name, std::string& out, bool required) {
    // An absent optional member returns true and leaves out as it was. An absent required member
    // returns false, also with out untouched.
    if (const auto* value = s.FindAs<XmlRpcValueString>(name)) {
        out = value->Get();
        return true;
    }
    return !required;
}

bool TakeInt(const XmlRpcValueStruct& s, const char* name, int32_t& out, bool required) {
    if (const auto* value = s.FindAs<XmlRpcValueInt>(name)) {
        out = value->Get();
        return true;
    }
    return !required;
}

// out stays unchanged when the member is absent, is not an int, or is rejected by IsValidCount.
// The field then keeps the value the caller gave it, which is 0 for a fresh CdrStatistics or
// CdrInfo.
void TakeCount(const XmlRpcValueStruct& s, const char* name, int32_t& out) {
    const auto* value = s.FindAs<XmlRpcValueInt>(name);
    if (value != nullptr && IsValidCount(value->Get())) {
        out = value->Get();
    }
}

void TakeShort(const XmlRpcValueStruct& s, const char* name, uint16_t& out) {
    if (const auto* value = s.FindAs<XmlRpcValueInt>(name)) {
        // The int goes through uint32_t first, so a negative value wraps in a defined way before
        // the low 16 bits are kept. For example, -1 becomes 0xffffffff and then 65535, and 70000
        // becomes 4464.
        out = static_cast<uint16_t>(static_cast<uint32_t>(value->Get()) & 0xffffu);
    }
}

// The members are checked in a fixed order, and the function returns false at the first required
// one that is missing or has the wrong type. The required members are From, To, Start Time,
// Duration, CallGUID, Details and CIRCaller. Fields read before a failure stay filled in r, but
// execute drops r in that case.
bool ReadRecord(const XmlRpcValueStruct& s, CdrInfo& r) {
    const XmlRpcValueString* start = nullptr;
    const XmlRpcValueBool* cirCaller = nullptr;
    if (!TakeText(s, "From", r.From, true)) {
        return false;
    }
    TakeInt(s, "FromType", r.FromType, false);
    if (!TakeText(s, "To", r.To, true)) {
        return false;
    }
    TakeInt(s, "ToType", r.ToType, false);
    // This member is read directly instead of through TakeText because its text is converted into
    // the uint64_t StartTime, which is wider than the int32_t the int members carry.
    start = s.FindAs<XmlRpcValueString>("Start Time");
    if (start == nullptr) {
        return false;
    }
    r.StartTime = IdFromString(start->Get());
    // Duration must be an int, and CallGUID and Details must be strings. The || chain stops at the
    // first of these that fails.
    if (!TakeInt(s, "Duration", r.Duration, true) || !TakeText(s, "CallGUID", r.CallGUID, true) ||
        !TakeText(s, "Details", r.Details, true)) {
        return false;
    }
    // The return values are ignored because these members are optional. An absent one leaves the
    // field as the caller set it, which in execute is the CdrInfo default of empty or 0.
    TakeText(s, "CloseReason", r.CloseReason, false);
    TakeInt(s, "AuthType", r.AuthType, false);
    TakeText(s, "AuthenticatedBy", r.AuthenticatedBy, false);
    TakeText(s, "Forwarder", r.Forwarder, false);
    TakeText(s, "Transferer", r.Transferer, false);
    TakeCount(s, "RedirectCount", r.RedirectCount);
    // CIRCaller is required and must be a boolean. setParams always adds it.
    cirCaller = s.FindAs<XmlRpcValueBool>("CIRCaller");
    if (cirCaller == nullptr) {
        return false;
    }
    r.CIRCaller = cirCaller->Get();
    return true;
}

// Every member here is optional. A missing or mistyped one leaves its field at the CdrStatistics
// default, so a group that setStatistics left out reads back as zeros and empty codecs.
void ReadStatistics(const XmlRpcValueStruct& s, CdrStatistics& st) {
    TakeCount(s, "RTP_Tx_Pack", st.RTP_Tx_Pack);
    TakeText(s, "RTP_Tx_Codec", st.RTP_Tx_Codec, false);
    TakeShort(s, "RTP_Tx_Pack_sz", st.RTP_Tx_Pack_sz);
    TakeCount(s, "RTP_Rx_Pack", st.RTP_Rx_Pack);
    TakeText(s, "RTP_Rx_Codec", st.RTP_Rx_Codec, false);
    TakeShort(s, "RTP_Rx_Pack_sz", st.RTP_Rx_Pack_sz);
    TakeShort(s, "RTP_Rx_Lost", st.RTP_Rx_Lost);
    TakeInt(s, "RTP_Rx_Jitter", st.RTP_Rx_Jitter, false);
    TakeInt(s, "RTP_Rx_max_delay", st.RTP_Rx_max_delay, false);
    TakeShort(s, "RTP_Delay_Inc_Count", st.RTP_Delay_Inc_Count);
    TakeShort(s, "RTP_Delay_Dec_Count", st.RTP_Delay_Dec_Count);
    TakeCount(s, "Video_Tx_Pack", st.video.Video_Tx_Pack);
    TakeText(s, "Video_Tx_Codec", st.video.Video_Tx_Codec, false);
    TakeCount(s, "Video_Rx_Pack", st.video.Video_Rx_Pack);
    TakeText(s, "Video_Rx_Codec", st.video.Video_Rx_Codec, false);
    TakeShort(s, "Video_Rx_Lost", st.video.Video_Rx_Lost);
    TakeCount(s, "Fax_Tx_Pack", st.Fax_Tx_Pack);
    TakeCount(s, "Fax_Tx_Duble_Pack", st.Fax_Tx_Duble_Pack);
    TakeCount(s, "Fax_Rx_Pack", st.Fax_Rx_Pack);
    TakeShort(s, "Fax_Rx_Lost", st.Fax_Rx_Lost);
    TakeShort(s, "Fax_Rx_Bad", st.Fax_Rx_Bad);
    TakeCount(s, "Fax_Rx_Duble_Pack", st.Fax_Rx_Duble_Pack);
}

}  // namespace

// The record struct is rebuilt on each call, while number_ is reused. Optional members equal to
// their default are left out, and ReadRecord's defaults restore them on reading: for example, an
// empty CloseReason is not written and reads back as empty.
bool CDRArrivedMethod::setParams(uint64_t id, int number, const CdrInfo& r) {
    SetId(id);
    if (!number_) {
        number_ = std::make_unique<XmlRpcValueInt>();
    }
    number_->Set(number);
    // A fresh struct on each call, so members from an earlier call are not carried over.
    record_ = std::make_unique<XmlRpcValueStruct>();
    XmlRpcValueStruct& s = *record_;
    AddInt(s, "FromType", r.FromType);
    AddText(s, "From", r.From);
    AddInt(s, "ToType", r.ToType);
    AddText(s, "To", r.To);
    // StartTime goes out as text, which ReadRecord turns back into a number with IdFromString.
    AddText(s, "Start Time", IdToString(r.StartTime));
    AddInt(s, "Duration", r.Duration);
    AddText(s, "CallGUID", r.CallGUID);
    AddText(s, "Details", r.Details);
    // CIRCaller is always written because ReadRecord rejects a record without it.
    s.AddMember("CIRCaller", std::make_unique<XmlRpcValueBool>(r.CIRCaller));
    if (!r.CloseReason.empty()) {
        AddText(s, "CloseReason", r.CloseReason);
    }
    if (r.AuthType != 0) {
        AddInt(s, "AuthType", r.AuthType);
    }
    if (!r.AuthenticatedBy.empty()) {
        AddText(s, "AuthenticatedBy", r.AuthenticatedBy);
    }
    if (!r.Forwarder.empty()) {
        AddText(s, "Forwarder", r.Forwarder);
    }
    if (!r.Transferer.empty()) {
        AddText(s, "Transferer", r.Transferer);
    }
    if (r.RedirectCount != 0) {
        AddInt(s, "RedirectCount", r.RedirectCount);
    }
    return true;
}

// statistics_ stays null until this is called, and parseParams treats the fourth parameter as
// optional.
bool CDRArrivedMethod::setStatistics(const CdrStatistics& st) {
    if (!statistics_) {
        statistics_ = std::make_unique<XmlRpcValueStruct>();
    }
    XmlRpcValueStruct& s = *statistics_;
    // A group is written whole when either of its packet counts is nonzero. For example,
    // RTP_Rx_Pack 0 with RTP_Tx_Pack 12 writes all eleven RTP members, the codecs included.
    if (st.RTP_Rx_Pack != 0 || st.RTP_Tx_Pack != 0) {
        AddInt(s, "RTP_Tx_Pack", st.RTP_Tx_Pack);
        AddText(s, "RTP_Tx_Codec", st.RTP_Tx_Codec);
        AddInt(s, "RTP_Tx_Pack_sz", st.RTP_Tx_Pack_sz);
        AddInt(s, "RTP_Rx_Pack", st.RTP_Rx_Pack);
        AddText(s, "RTP_Rx_Codec", st.RTP_Rx_Codec);
        AddInt(s, "RTP_Rx_Pack_sz", st.RTP_Rx_Pack_sz);
        AddInt(s, "RTP_Rx_Lost", st.RTP_Rx_Lost);
        AddInt(s, "RTP_Rx_Jitter", st.RTP_Rx_Jitter);
        AddInt(s, "RTP_Rx_max_delay", st.RTP_Rx_max_delay);
        AddInt(s, "RTP_Delay_Inc_Count", st.RTP_Delay_Inc_Count);
        AddInt(s, "RTP_Delay_Dec_Count", st.RTP_Delay_Dec_Count);
    }
    const CdrVideoStatistics& v = st.video;
    if (v.Video_Tx_Pack != 0 || v.Video_Rx_Pack != 0) {
        AddInt(s, "Video_Tx_Pack", v.Video_Tx_Pack);
        AddText(s, "Video_Tx_Codec", v.Video_Tx_Codec);
        AddInt(s, "Video_Rx_Pack", v.Video_Rx_Pack);
        AddText(s, "Video_Rx_Codec", v.Video_Rx_Codec);
        AddInt(s, "Video_Rx_Lost", v.Video_Rx_Lost);
    }
    if (st.Fax_Rx_Pack != 0 || st.Fax_Tx_Pack != 0) {
        AddInt(s, "Fax_Tx_Pack", st.Fax_Tx_Pack);
        AddInt(s, "Fax_Tx_Duble_Pack", st.Fax_Tx_Duble_Pack);
        AddInt(s, "Fax_Rx_Pack", st.Fax_Rx_Pack);
        AddInt(s, "Fax_Rx_Lost", st.Fax_Rx_Lost);
        AddInt(s, "Fax_Rx_Bad", st.Fax_Rx_Bad);
        AddInt(s, "Fax_Rx_Duble_Pack", st.Fax_Rx_Duble_Pack);
    }
    return true;
}

bool CDRArrivedMethod::toXml(std::string& out) const {
    // The statistics struct is left out of this check because it is optional.
    if (!id_ || !number_ || !record_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), number_.get(), record_.get(), statistics_.get()});
}

bool CDRArrivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    // The order must match toXml: id, number and record, then the optional statistics.
    return params.Required(id_) && params.Required(number_) && params.Required(record_) &&
           params.Optional(statistics_) && params.End();
}

void CDRArrivedMethod::execute(IRpcCallback& callback) {
    // This guards against a method whose values were never set or read.
    if (!id_ || !number_ || !record_) {
        return;
    }
    CdrInfo record;
    // A record that lacks a required member is dropped, and the callback is not called.
    if (!ReadRecord(*record_, record)) {
        return;
    }
    CdrStatistics statistics;
    // Statistics are read only when the struct arrived; otherwise the callback gets a null
    // pointer. This lets it tell missing statistics apart from statistics that are all zero.
    if (statistics_) {
        ReadStatistics(*statistics_, statistics);
    }
    callback.OnCDRArrived(GetId(), number_->Get(), record, statistics_ ? &statistics : nullptr);
}
