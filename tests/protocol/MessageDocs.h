#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MessageCaseUtil.h"
#include "RecordingCallback.h"
#include "messages/ParseMethodCall.h"
#include "messages/files/CdrInfo.h"
#include "messages/files/CdrStatistics.h"
#include "messages/files/VoiceMailInfo.h"
#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"

// Small builders for received documents, so a test row reads like the wire: the value builders of
// the message tables under the names these tables use, and a struct built from its members.
namespace docs {

using msg::Params;

inline std::string Str(const std::string& text) {
    return msg::S(text);
}
inline std::string Int(long long n) {
    return msg::I(n);
}
inline std::string Bool(bool b) {
    return msg::B(b);
}
inline std::string Date(const std::string& text) {
    return "<value><dateTime.iso8601>" + text + "</dateTime.iso8601></value>";
}
inline std::string Array(std::initializer_list<std::string> values) {
    return msg::A(values);
}
inline std::string Member(const std::string& name, const std::string& value) {
    return "<member><name>" + name + "</name>" + value + "</member>";
}
inline std::string Struct(std::initializer_list<std::string> members) {
    std::string out = "<value><struct>";
    for (const std::string& m : members) {
        out += m;
    }
    return out + "</struct></value>";
}
inline std::string Call(int index, const std::string& params) {
    return msg::CallDocument(index, params);
}
inline std::string Response(const std::string& params) {
    return msg::ResponseDocument(params);
}

}  // namespace docs

// Records the lists and records in full where the plain recording callback only counts them.
class DetailCallback : public RecordingCallback {
public:
    std::vector<uint64_t> callIds;
    std::vector<std::string> texts;
    std::vector<int> mailIds;
    std::optional<CdrInfo> cdr;
    std::optional<CdrStatistics> statistics;
    VoiceMailInfoList voiceMails;
    PartyList targets;

    void OnCallEstablished(uint64_t id, int kind, const PartyInfo& party,
                           const std::vector<std::string>& t, const std::string& text) override {
        texts = t;
        RecordingCallback::OnCallEstablished(id, kind, party, t, text);
    }
    void OnCheckActiveCalls(uint64_t id, const std::vector<uint64_t>& ids) override {
        callIds = ids;
        RecordingCallback::OnCheckActiveCalls(id, ids);
    }
    void OnMissingCallsListArrived(uint64_t id, const std::vector<uint64_t>& ids) override {
        callIds = ids;
        RecordingCallback::OnMissingCallsListArrived(id, ids);
    }
    void OnCDRArrived(uint64_t id, int n, const CdrInfo& r, const CdrStatistics* s) override {
        cdr = r;
        if (s != nullptr) {
            statistics = *s;
        }
        RecordingCallback::OnCDRArrived(id, n, r, s);
    }
    void OnVMListArrived(uint64_t id, const VoiceMailInfoList& list) override {
        voiceMails = list;
        RecordingCallback::OnVMListArrived(id, list);
    }
    void OnDeleteVoiceMail(uint64_t id, const std::string& a, const std::vector<int>& b) override {
        mailIds = b;
        RecordingCallback::OnDeleteVoiceMail(id, a, b);
    }
    void OnOriginationRedirected(uint64_t id, uint64_t s, const PartyList& t) override {
        targets = t;
        RecordingCallback::OnOriginationRedirected(id, s, t);
    }
    void OnCallOfferRedirected(uint64_t id, const PartyList& t, const std::string& a,
                               const std::string& b) override {
        targets = t;
        RecordingCallback::OnCallOfferRedirected(id, t, a, b);
    }
};

// Parses a received document and executes it; nullopt when it is not read as a method call
// (the unsupported-method marker or no method call at all), else the recorded calls.
inline std::optional<std::vector<std::string>> Receive(const std::string& document,
                                                       DetailCallback& callback) {
    ParsedMethodCall parsed = ParseMethodCall(document.c_str());
    if (parsed.outcome != MethodCallOutcome::Parsed) {
        return std::nullopt;
    }
    parsed.method->execute(callback);
    return callback.calls;
}

// The written document of a request, or "" when it cannot be written.
inline std::string WrittenDoc(const XmlRpcMethod& method) {
    std::string out;
    return method.toXml(out) ? out : std::string();
}
