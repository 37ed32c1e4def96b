/*
 * Implements every IRpcCallback slot by turning each call into one text line appended to the
 * public calls vector, so a test can compare what a message's execute() delivered as plain
 * strings. Each override passes a fixed slot name and its arguments to the variadic Rec(). On the
 * way, parties become text through P(), party lists and vectors become their sizes, optional
 * pointers become a marker word, and record payloads are dropped. Last() reads the newest line.
 * Nothing is ever removed, so a test that reuses one instance also sees every earlier call.
 */
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "protocol/IRpcCallback.h"

// Records every callback as one line: the slot name, then its arguments separated by blanks
// (parties as their address text, lists as their size, records by name only). A family's test may
// derive from it to capture its records in full.
class RecordingCallback : public IRpcCallback {
public:
    // One entry per callback, in arrival order. This class never clears it, so its size() counts
    // every call made since construction.
    std::vector<std::string> calls;

    // Returns an empty string when no callback has run yet. Every real line starts with a slot
    // name, so an empty result always means nothing was recorded.
    std::string Last() const { return calls.empty() ? std::string() : calls.back(); }

    void OnAuthenticate(const std::string& a, const std::string& b) override {
        // Strings are streamed exactly as received. The slot sees whatever text the message holds,
        // such as a<b&c, with no wire escaping.
        Rec("OnAuthenticate", a, b);
    }
    void OnSAuthenticate(const std::string& a, const std::string& b,
                         const std::string& c) override {
        Rec("OnSAuthenticate", a, b, c);
    }
    void OnGetExtension(const std::string& a) override { Rec("OnGetExtension", a); }
    void OnGetExtensionResponse(bool a, const std::string& b) override {
        Rec("OnGetExtensionResponse", a, b);
    }
    void OnIncomingCallHandling(const std::string& a, bool b) override {
        Rec("OnIncomingCallHandling", a, b);
    }
    void OnNotifyCallEstablishment(bool a) override { Rec("OnNotifyCallEstablishment", a); }
    void OnCallArrived(uint64_t id, const PartyInfo& from, const PartyInfo& to, uint64_t orig,
                       const XmlRpcValue* ext, const std::string& guid) override {
        // The extension value becomes the word ext or noext, chosen only by whether the pointer is
        // null; its contents are not recorded.
        Rec("OnCallArrived", id, P(from), P(to), orig, ext ? "ext" : "noext", guid);
    }
    void OnCallEstablished(uint64_t id, int kind, const PartyInfo& party,
                           const std::vector<std::string>& texts,
                           const std::string& text) override {
        // Only the number of texts is recorded, so two calls that differ only in the list's
        // contents give the same line.
        Rec("OnCallEstablished", id, kind, P(party), texts.size(), text);
    }
    void OnCallOfferAccepted(uint64_t id, const std::string& a, const std::string& b,
                             bool c) override {
        Rec("OnCallOfferAccepted", id, a, b, c);
    }
    void OnOriginationAccepted(uint64_t id, uint64_t s) override {
        Rec("OnOriginationAccepted", id, s);
    }
    void OnOriginationRedirected(uint64_t id, uint64_t s, const PartyList& t) override {
        Rec("OnOriginationRedirected", id, s, L(t));
    }
    void OnCallOfferRedirected(uint64_t id, const PartyList& t, const std::string& a,
                               const std::string& b) override {
        Rec("OnCallOfferRedirected", id, L(t), a, b);
    }
    void OnCallDeclined(uint64_t id) override { Rec("OnCallDeclined", id); }
    void OnCreateCall(uint64_t id, const std::string& orig, const PartyInfo& dest,
                      const std::string& name, const std::string& number, int service, int& n8,
                      const std::string& t9, const std::string& t10,
                      const std::string& t7) override {
        // n8 is an in/out reference but is only read here. Its current value is streamed and the
        // caller sees it unchanged; the same holds for every other int& parameter below.
        Rec("OnCreateCall", id, orig, P(dest), name, number, service, n8, t9, t10, t7);
    }
    void OnCloseCall(uint64_t id, int n) override { Rec("OnCloseCall", id, n); }
    void OnTransferCall(uint64_t id, const PartyInfo& t, const std::string& s) override {
        Rec("OnTransferCall", id, P(t), s);
    }
    void OnJoinCalls(uint64_t id, uint64_t b) override { Rec("OnJoinCalls", id, b); }
    void OnUnjoinCalls(uint64_t id, uint64_t b) override { Rec("OnUnjoinCalls", id, b); }
    void OnPlayMessage(uint64_t id, const std::string& a, int b, bool c) override {
        Rec("OnPlayMessage", id, a, b, c);
    }
    void OnInjectDTMF(uint64_t id, const std::string& a) override { Rec("OnInjectDTMF", id, a); }
    void OnEnableDtmfDetection(uint64_t id, bool a) override {
        Rec("OnEnableDtmfDetection", id, a);
    }
    void OnCallStateChanged(uint64_t id, int a, int b) override {
        Rec("OnCallStateChanged", id, a, b);
    }
    void OnMessagePlayed(uint64_t id) override { Rec("OnMessagePlayed", id); }
    void OnDTMFInjected(uint64_t id) override { Rec("OnDTMFInjected", id); }
    void OnDtmfDigitReceived(uint64_t id, char d) override {
        // The digit is cast to int so that it streams as a number. The character 5 is recorded as
        // 53 and # as 35, not as the character itself.
        Rec("OnDtmfDigitReceived", id, static_cast<int>(d));
    }
    void OnHoldCall(uint64_t id, bool a) override { Rec("OnHoldCall", id, a); }
    void OnCallHeld(uint64_t id, bool a, bool b) override { Rec("OnCallHeld", id, a, b); }
    void OnParkCall(uint64_t id, const std::string& a) override { Rec("OnParkCall", id, a); }
    void OnCallParked(uint64_t id, const std::string& a, bool b) override {
        Rec("OnCallParked", id, a, b);
    }
    void OnSubscribe(uint64_t id, int a, const std::string& b) override {
        Rec("OnSubscribe", id, a, b);
    }
    void OnUnsubscribe(uint64_t id, int a) override { Rec("OnUnsubscribe", id, a); }
    void OnSubscribeResponse(uint64_t id, bool a, int b) override {
        Rec("OnSubscribeResponse", id, a, b);
    }
    void OnMailArrived(uint64_t id, const PartyInfo& s, const std::string& t, int d,
                       int m) override {
        Rec("OnMailArrived", id, P(s), t, d, m);
    }
    void OnCDRArrived(uint64_t id, int n, const CdrInfo&, const CdrStatistics* s) override {
        // The CdrInfo payload is ignored and the statistics pointer becomes stats or nostats. A
        // derived recorder must override this slot to see the record's contents.
        Rec("OnCDRArrived", id, n, s ? "stats" : "nostats");
    }
    void OnDialogArrived(uint64_t id, const DialogInfoList&) override {
        // Like the other list-carrying notifications here, only the id is recorded; the list
        // itself leaves no trace in the line.
        Rec("OnDialogArrived", id);
    }
    void OnPresenceArrived(uint64_t id, bool a) override { Rec("OnPresenceArrived", id, a); }
    void OnPresenceListArrived(uint64_t id, bool a, int b, bool c, int d, bool e, int f, bool g,
                               const std::string& h) override {
        Rec("OnPresenceListArrived", id, a, b, c, d, e, f, g, h);
    }
    void OnExtListArrived(uint64_t id, const ExtListEntryList&) override {
        Rec("OnExtListArrived", id);
    }
    void OnCallOriginated(uint64_t id, const std::string& a, const PartyInfo& b, const PartyInfo& c,
                          const std::string& d) override {
        Rec("OnCallOriginated", id, a, P(b), P(c), d);
    }
    void OnCallOriginatedEx(uint64_t id, const std::string& a, const PartyInfo& b,
                            const PartyInfo& c, const std::string& d,
                            const std::string& e) override {
        Rec("OnCallOriginatedEx", id, a, P(b), P(c), d, e);
    }
    void OnRecordingCallStarted(uint64_t id, const PartyInfo& a, uint32_t b, const PartyInfo& c,
                                uint32_t d) override {
        Rec("OnRecordingCallStarted", id, P(a), b, P(c), d);
    }
    void OnMWIListArrived(uint64_t id, const MwiInfoList&) override { Rec("OnMWIListArrived", id); }
    void OnVMListArrived(uint64_t id, const VoiceMailInfoList&) override {
        Rec("OnVMListArrived", id);
    }
    void OnRecordingCallClosed(uint64_t id) override { Rec("OnRecordingCallClosed", id); }
    void OnGetSystemInfo(uint64_t id) override { Rec("OnGetSystemInfo", id); }
    void OnGetFiles(uint64_t id, const std::string& a) override { Rec("OnGetFiles", id, a); }
    void OnFileDelete(uint64_t id, const std::string& a, const std::string& b) override {
        Rec("OnFileDelete", id, a, b);
    }
    void OnFileTransfer(uint64_t id, const std::string& a, const std::string& b, int& c) override {
        // c is recorded by value, and the caller's variable keeps whatever it held before.
        Rec("OnFileTransfer", id, a, b, c);
    }
    void OnConfigurationUpdate(uint64_t id, const std::string& a, int& b) override {
        Rec("OnConfigurationUpdate", id, a, b);
    }
    void OnStartRecording(uint64_t id, const std::string& a) override {
        Rec("OnStartRecording", id, a);
    }
    void OnStopRecording(uint64_t id) override { Rec("OnStopRecording", id); }
    void OnRecordingStarted(uint64_t id, bool a) override { Rec("OnRecordingStarted", id, a); }
    void OnRecordingSuspended(uint64_t id) override { Rec("OnRecordingSuspended", id); }
    void OnRecordingResumed(uint64_t id) override { Rec("OnRecordingResumed", id); }
    void OnRecordingStopped(uint64_t id, bool a) override { Rec("OnRecordingStopped", id, a); }
    void OnDeleteVoiceMail(uint64_t id, const std::string& a, const std::vector<int>& b) override {
        // Only the count of voice mail indices is recorded, not the indices themselves.
        Rec("OnDeleteVoiceMail", id, a, b.size());
    }
    void OnTransferVoiceMail(uint64_t id, const std::string& a, int& b, int& c) override {
        Rec("OnTransferVoiceMail", id, a, b, c);
    }
    void OnGetVoiceMailSize(uint64_t id, const std::string& a, int& b) override {
        Rec("OnGetVoiceMailSize", id, a, b);
    }
    void OnTransferGlobalSpeedDial(uint64_t id, bool a, int& b) override {
        Rec("OnTransferGlobalSpeedDial", id, a, b);
    }
    void OnGetGlobalSpeedDialInfo(uint64_t id) override { Rec("OnGetGlobalSpeedDialInfo", id); }
    void OnTransferPrsList(uint64_t id, int& a) override { Rec("OnTransferPrsList", id, a); }
    void OnGetPrsListInfo(uint64_t id) override { Rec("OnGetPrsListInfo", id); }
    void OnPlayStream(uint64_t id, const std::string& a) override { Rec("OnPlayStream", id, a); }
    void OnStopStream(uint64_t id) override { Rec("OnStopStream", id); }
    void OnStreamPlayed(uint64_t id, bool a) override { Rec("OnStreamPlayed", id, a); }
    void OnFault(uint64_t id, int code, const std::string& text) override {
        // For example, id 0, code 1 and the text Unknown XML RPC method give the line OnFault 0 1
        // Unknown XML RPC method.
        Rec("OnFault", id, code, text);
    }
    void OnGetActiveCalls(uint64_t id, const std::string& a) override {
        Rec("OnGetActiveCalls", id, a);
    }
    void OnCallsListArrived(uint64_t id, const std::string& a, const ActiveCallInfoList&) override {
        Rec("OnCallsListArrived", id, a);
    }
    void OnSplitCall(uint64_t id, uint64_t a, const PartyInfo& b, uint64_t c,
                     const PartyInfo& d) override {
        Rec("OnSplitCall", id, a, P(b), c, P(d));
    }
    void OnCallIsSplit(uint64_t id, uint64_t a, const PartyInfo& b, uint64_t c,
                       const PartyInfo& d) override {
        Rec("OnCallIsSplit", id, a, P(b), c, P(d));
    }
    void OnCheckActiveCalls(uint64_t id, const std::vector<uint64_t>& a) override {
        // Only the number of call ids is recorded, here and in the missing-calls slot below.
        Rec("OnCheckActiveCalls", id, a.size());
    }
    void OnMissingCallsListArrived(uint64_t id, const std::vector<uint64_t>& a) override {
        Rec("OnMissingCallsListArrived", id, a.size());
    }
    void OnUpdateOnlineStatus(uint64_t id, const std::string& a, const std::string& b) override {
        Rec("OnUpdateOnlineStatus", id, a, b);
    }
    void OnUpdateCustomOnlineStatus(uint64_t id, const std::string& a, const std::string& b,
                                    const std::string& c) override {
        Rec("OnUpdateCustomOnlineStatus", id, a, b, c);
    }
    void OnIncomingIMHandling(const std::string& a, bool b) override {
        Rec("OnIncomingIMHandling", a, b);
    }
    void OnIMArrived(uint64_t id, const std::string& a, const PartyInfo& b, const PartyInfo& c,
                     const MsgContent&) override {
        Rec("OnIMArrived", id, a, P(b), P(c));
    }
    void OnSendIM(uint64_t id, const std::string& a, const PartyInfo& b, int& c, const PartyInfo& d,
                  const MsgContent&) override {
        // c is recorded by value and the message content is not recorded at all.
        Rec("OnSendIM", id, a, P(b), c, P(d));
    }
    void OnResponseIM(uint64_t id, int a, int b) override { Rec("OnResponseIM", id, a, b); }

protected:
    // Renders a party through PartyInfo::Format into a fresh string. The text is recorded with no
    // quoting, so blanks inside it cannot be told apart from the separators Rec() adds.
    static std::string P(const PartyInfo& party) {
        std::string text;
        party.Format(text);
        return text;
    }
    // Lets party lists be recorded uniformly as their element count.
    static size_t L(const PartyList& list) { return list.size(); }

    // Streams the slot name, then each argument preceded by exactly one blank, using a fold over
    // the pack. bools stream as 1 or 0 because no boolalpha is set. Empty strings leave adjacent
    // blanks: Rec("OnAuthenticate", "", "") yields OnAuthenticate followed by two trailing blanks.
    // Arguments are not quoted, so text containing blanks cannot be split back into fields, and
    // tests compare whole lines.
    template <class... Args>
    void Rec(const char* name, const Args&... args) {
        std::ostringstream line;
        line << name;
        ((line << ' ' << args), ...);
        // The line is appended only after every argument has been streamed into it.
        calls.push_back(line.str());
    }
};
