#pragma once

#include <cstdint>
#include <string>

#include "link/IExtCCOwner.h"
#include "protocol/IRpcCallback.h"

// What a link forwards to its owner of the exchange's calls and of the answers to its requests:
// most only once the link is signed in, a parked call and a voice mail whatever the link's state.
// The link is the seam: it says who its owner is, whether it is signed in, and hands the answers
// made so far to the socket when the owner may take a while.
//
// Threads: the network thread's, which runs the exchange's calls and the answers against the
// link; every IExtCCOwner call made here runs there too.
class LinkForwarder : public IRpcCallback {
public:
    void OnGetExtensionResponse(bool result, const std::string& text) override;
    void OnCallArrived(uint64_t id, const PartyInfo& from, const PartyInfo& to, uint64_t origCallId,
                       const XmlRpcValue* ext, const std::string& callGuid) override;
    void OnCallStateChanged(uint64_t id, int state, int errorCode) override;
    void OnMessagePlayed(uint64_t id) override;
    void OnDTMFInjected(uint64_t id) override;
    void OnDtmfDigitReceived(uint64_t id, char digit) override;
    void OnCallHeld(uint64_t id, bool held, bool flag) override;
    void OnCallParked(uint64_t id, const std::string& text, bool parked) override;
    void OnSubscribeResponse(uint64_t id, bool result, int code) override;
    void OnMailArrived(uint64_t id, const PartyInfo& sender, const std::string& time, int duration,
                       int mailId) override;
    void OnCDRArrived(uint64_t id, int number, const CdrInfo& record,
                      const CdrStatistics* statistics) override;
    void OnDialogArrived(uint64_t id, const DialogInfoList& dialogs) override;
    void OnPresenceListArrived(uint64_t id, bool dndPresent, int dnd, bool fwdPresent, int fwd,
                               bool cwPresent, int cw, bool statusPresent,
                               const std::string& status) override;
    void OnExtListArrived(uint64_t id, const ExtListEntryList& extensions) override;
    void OnCallOriginated(uint64_t id, const std::string& ext, const PartyInfo& from,
                          const PartyInfo& to, const std::string& pattern) override;
    void OnCallOriginatedEx(uint64_t id, const std::string& ext, const PartyInfo& from,
                            const PartyInfo& to, const std::string& pattern,
                            const std::string& dialedNumber) override;
    void OnMWIListArrived(uint64_t id, const MwiInfoList& entries) override;
    void OnVMListArrived(uint64_t id, const VoiceMailInfoList& messages) override;
    void OnFault(uint64_t id, int code, const std::string& text) override;
    void OnCallsListArrived(uint64_t id, const std::string& text,
                            const ActiveCallInfoList& calls) override;
    void OnCallIsSplit(uint64_t id, uint64_t firstCallId, const PartyInfo& firstParty,
                       uint64_t secondCallId, const PartyInfo& secondParty) override;
    void OnUpdateCustomOnlineStatus(uint64_t id, const std::string& extension,
                                    const std::string& status, const std::string& note) override;
    void OnIMArrived(uint64_t id, const std::string& from, const PartyInfo& contact,
                     const PartyInfo& to, const MsgContent& content) override;
    void OnResponseIM(uint64_t id, int a, int b) override;

protected:
    LinkForwarder() = default;
    ~LinkForwarder() override = default;

private:
    // The owner, or null when the link has none.
    virtual IExtCCOwner* Owner() const = 0;
    // The owner while the link is signed in (Ready); null otherwise.
    virtual IExtCCOwner* ReadyOwner() const = 0;
    // Hands the answers made so far to the socket.
    virtual void FlushAnswers() = 0;
};
