#pragma once

#include <cstdint>
#include <string>

#include "protocol/IRpcCallback.h"

// What an exchange client reports to its owner, the call control. Every operation runs on the
// client's network thread, except OnDisconnected for a connect that failed before a link existed,
// which runs on the thread that called SConnect. Records and lists passed in live only for the
// call, so the owner copies what it keeps. Each has an empty default, so a test double overrides
// what it watches.
class IExtCCOwner {
public:
    virtual ~IExtCCOwner() = default;

    // The events a signed-in link forwards (OnCallParked and OnMailArrived also before the
    // sign-in), with the arguments of the IRpcCallback operation of the same name.
    virtual void OnCallArrived(uint64_t /*id*/, const PartyInfo& /*from*/, const PartyInfo& /*to*/,
                               uint64_t /*origCallId*/, const XmlRpcValue* /*ext*/,
                               const std::string& /*callGuid*/) {}
    virtual void OnCallStateChanged(uint64_t /*id*/, int /*state*/, int /*errorCode*/) {}
    virtual void OnMessagePlayed(uint64_t /*id*/) {}
    virtual void OnDTMFInjected(uint64_t /*id*/) {}
    virtual void OnDtmfDigitReceived(uint64_t /*id*/, char /*digit*/) {}
    virtual void OnCallHeld(uint64_t /*id*/, bool /*held*/, bool /*flag*/) {}
    virtual void OnCallParked(uint64_t /*id*/, const std::string& /*text*/, bool /*parked*/) {}
    virtual void OnSubscribeResponse(uint64_t /*id*/, bool /*result*/, int /*code*/) {}
    virtual void OnMailArrived(uint64_t /*id*/, const PartyInfo& /*sender*/,
                               const std::string& /*time*/, int /*duration*/, int /*mailId*/) {}
    virtual void OnCDRArrived(uint64_t /*id*/, int /*number*/, const CdrInfo& /*record*/,
                              const CdrStatistics* /*statistics*/) {}
    virtual void OnDialogArrived(uint64_t /*id*/, const DialogInfoList& /*dialogs*/) {}
    virtual void OnPresenceListArrived(uint64_t /*id*/, bool /*dndPresent*/, int /*dnd*/,
                                       bool /*fwdPresent*/, int /*fwd*/, bool /*cwPresent*/,
                                       int /*cw*/, bool /*statusPresent*/,
                                       const std::string& /*status*/) {}
    virtual void OnExtListArrived(uint64_t /*id*/, const ExtListEntryList& /*extensions*/) {}
    virtual void OnCallOriginated(uint64_t /*id*/, const std::string& /*ext*/,
                                  const PartyInfo& /*from*/, const PartyInfo& /*to*/,
                                  const std::string& /*pattern*/) {}
    virtual void OnCallOriginatedEx(uint64_t /*id*/, const std::string& /*ext*/,
                                    const PartyInfo& /*from*/, const PartyInfo& /*to*/,
                                    const std::string& /*pattern*/,
                                    const std::string& /*dialedNumber*/) {}
    virtual void OnMWIListArrived(uint64_t /*id*/, const MwiInfoList& /*entries*/) {}
    virtual void OnVMListArrived(uint64_t /*id*/, const VoiceMailInfoList& /*messages*/) {}
    virtual void OnCallIsSplit(uint64_t /*id*/, uint64_t /*firstCallId*/,
                               const PartyInfo& /*firstParty*/, uint64_t /*secondCallId*/,
                               const PartyInfo& /*secondParty*/) {}
    virtual void OnUpdateCustomOnlineStatus(uint64_t /*id*/, const std::string& /*extension*/,
                                            const std::string& /*status*/,
                                            const std::string& /*note*/) {}
    virtual void OnIMArrived(uint64_t /*id*/, const std::string& /*from*/,
                             const PartyInfo& /*contact*/, const PartyInfo& /*to*/,
                             const MsgContent& /*content*/) {}
    virtual void OnResponseIM(uint64_t /*id*/, int /*a*/, int /*b*/) {}
    // The exchange answered the request of an instant message sent on this link (not with a
    // fault): it took the message, whose delivery report comes later.
    virtual void OnImTaken(uint64_t /*id*/) {}

    // The active-calls list, handed over synchronously: the owner's window handles it before this
    // returns, and neither text nor list may be kept.
    virtual void SendCallsList(uint64_t /*id*/, const std::string& /*text*/,
                               const ActiveCallInfoList& /*calls*/) {}

    // A request that failed: a FailureType and its text, or a fault answer's code and text.
    virtual void OnRequestFailed(uint64_t /*id*/, int /*code*/, const std::string& /*text*/) {}
    // The link ended (or a connect failed before there was one); cause is a DisconnectCause.
    virtual void OnDisconnected(int32_t /*cause*/) {}
};
