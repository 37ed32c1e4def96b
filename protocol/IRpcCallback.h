#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/PartyInfo.h"

class XmlRpcValue;

// Records carried by the notifications; each is defined (as a struct) in its own header beside
// the message family that fills it.
struct CdrInfo;
struct CdrStatistics;
struct DialogInfo;
struct ExtListEntry;
struct MwiInfo;
struct VoiceMailInfo;
struct ActiveCallInfo;
struct MsgContent;

using DialogInfoList = std::vector<DialogInfo>;
using ExtListEntryList = std::vector<ExtListEntry>;
using MwiInfoList = std::vector<MwiInfo>;
using VoiceMailInfoList = std::vector<VoiceMailInfo>;
using ActiveCallInfoList = std::vector<ActiveCallInfo>;

// Through this interface an executed message hands over its content: one operation per received
// message or answer, each with an empty default, so an implementation overrides only what it acts
// on. Operations run on the exchange client's network thread; records and lists passed in live
// only for the call, and the receiver copies what it keeps. "id" is the message id.
class IRpcCallback {
public:
    virtual ~IRpcCallback() = default;

    // Sign-in and extension messages.
    virtual void OnAuthenticate(const std::string& /*user*/, const std::string& /*password*/) {}
    virtual void OnSAuthenticate(const std::string& /*user*/, const std::string& /*time*/,
                                 const std::string& /*digest*/) {}
    virtual void OnGetExtension(const std::string& /*text*/) {}
    virtual void OnGetExtensionResponse(bool /*result*/, const std::string& /*text*/) {}
    virtual void OnIncomingCallHandling(const std::string& /*text*/, bool /*on*/) {}
    virtual void OnNotifyCallEstablishment(bool /*on*/) {}

    // Call offers and originations.
    virtual void OnCallArrived(uint64_t /*id*/, const PartyInfo& /*from*/, const PartyInfo& /*to*/,
                               uint64_t /*origCallId*/, const XmlRpcValue* /*ext*/,
                               const std::string& /*callGuid*/) {}
    virtual void OnCallEstablished(uint64_t /*id*/, int /*kind*/, const PartyInfo& /*party*/,
                                   const std::vector<std::string>& /*texts*/,
                                   const std::string& /*text*/) {}
    virtual void OnCallOfferAccepted(uint64_t /*id*/, const std::string& /*callerId*/,
                                     const std::string& /*displayName*/, bool /*remoteControl*/) {}
    virtual void OnOriginationAccepted(uint64_t /*id*/, uint64_t /*subscrId*/) {}
    virtual void OnOriginationRedirected(uint64_t /*id*/, uint64_t /*subscrId*/,
                                         const PartyList& /*targets*/) {}
    virtual void OnCallOfferRedirected(uint64_t /*id*/, const PartyList& /*targets*/,
                                       const std::string& /*callerId*/,
                                       const std::string& /*displayName*/) {}
    virtual void OnCallDeclined(uint64_t /*id*/) {}

    // Call legs.
    virtual void OnCreateCall(uint64_t /*id*/, const std::string& /*originator*/,
                              const PartyInfo& /*destination*/, const std::string& /*callerName*/,
                              const std::string& /*callerNumber*/, int /*serviceType*/,
                              int& /*number8*/, const std::string& /*text9*/,
                              const std::string& /*text10*/, const std::string& /*text7*/) {}
    virtual void OnCloseCall(uint64_t /*id*/, int /*number*/) {}
    virtual void OnTransferCall(uint64_t /*id*/, const PartyInfo& /*target*/,
                                const std::string& /*text*/) {}
    virtual void OnJoinCalls(uint64_t /*id*/, uint64_t /*secondCallId*/) {}
    virtual void OnUnjoinCalls(uint64_t /*id*/, uint64_t /*secondCallId*/) {}

    // Media and digits.
    virtual void OnPlayMessage(uint64_t /*id*/, const std::string& /*name*/, int /*count*/,
                               bool /*flag*/) {}
    virtual void OnInjectDTMF(uint64_t /*id*/, const std::string& /*digits*/) {}
    virtual void OnEnableDtmfDetection(uint64_t /*id*/, bool /*on*/) {}
    virtual void OnCallStateChanged(uint64_t /*id*/, int /*state*/, int /*errorCode*/) {}
    virtual void OnMessagePlayed(uint64_t /*id*/) {}
    virtual void OnDTMFInjected(uint64_t /*id*/) {}
    virtual void OnDtmfDigitReceived(uint64_t /*id*/, char /*digit*/) {}

    // Hold and park.
    virtual void OnHoldCall(uint64_t /*id*/, bool /*hold*/) {}
    virtual void OnCallHeld(uint64_t /*id*/, bool /*held*/, bool /*flag*/) {}
    virtual void OnParkCall(uint64_t /*id*/, const std::string& /*text*/) {}
    virtual void OnCallParked(uint64_t /*id*/, const std::string& /*text*/, bool /*parked*/) {}

    // Subscriptions and watch notifications.
    virtual void OnSubscribe(uint64_t /*id*/, int /*eventType*/, const std::string& /*extension*/) {
    }
    virtual void OnUnsubscribe(uint64_t /*id*/, int /*eventType*/) {}
    virtual void OnSubscribeResponse(uint64_t /*id*/, bool /*result*/, int /*code*/) {}
    virtual void OnMailArrived(uint64_t /*id*/, const PartyInfo& /*sender*/,
                               const std::string& /*time*/, int /*duration*/, int /*mailId*/) {}
    // statistics is null when the record carries none.
    virtual void OnCDRArrived(uint64_t /*id*/, int /*number*/, const CdrInfo& /*record*/,
                              const CdrStatistics* /*statistics*/) {}
    virtual void OnDialogArrived(uint64_t /*id*/, const DialogInfoList& /*dialogs*/) {}
    virtual void OnPresenceArrived(uint64_t /*id*/, bool /*present*/) {}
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
    virtual void OnRecordingCallStarted(uint64_t /*id*/, const PartyInfo& /*first*/,
                                        uint32_t /*firstKind*/, const PartyInfo& /*second*/,
                                        uint32_t /*secondKind*/) {}
    virtual void OnMWIListArrived(uint64_t /*id*/, const MwiInfoList& /*entries*/) {}
    virtual void OnVMListArrived(uint64_t /*id*/, const VoiceMailInfoList& /*messages*/) {}
    virtual void OnRecordingCallClosed(uint64_t /*id*/) {}

    // System, files and recording.
    virtual void OnGetSystemInfo(uint64_t /*id*/) {}
    virtual void OnGetFiles(uint64_t /*id*/, const std::string& /*text*/) {}
    virtual void OnFileDelete(uint64_t /*id*/, const std::string& /*a*/, const std::string& /*b*/) {
    }
    virtual void OnFileTransfer(uint64_t /*id*/, const std::string& /*a*/, const std::string& /*b*/,
                                int& /*size*/) {}
    virtual void OnConfigurationUpdate(uint64_t /*id*/, const std::string& /*text*/,
                                       int& /*size*/) {}
    virtual void OnStartRecording(uint64_t /*id*/, const std::string& /*text*/) {}
    virtual void OnStopRecording(uint64_t /*id*/) {}
    virtual void OnRecordingStarted(uint64_t /*id*/, bool /*result*/) {}
    virtual void OnRecordingSuspended(uint64_t /*id*/) {}
    virtual void OnRecordingResumed(uint64_t /*id*/) {}
    virtual void OnRecordingStopped(uint64_t /*id*/, bool /*result*/) {}
    virtual void OnDeleteVoiceMail(uint64_t /*id*/, const std::string& /*text*/,
                                   const std::vector<int>& /*mailIds*/) {}
    virtual void OnTransferVoiceMail(uint64_t /*id*/, const std::string& /*text*/, int& /*a*/,
                                     int& /*b*/) {}
    virtual void OnGetVoiceMailSize(uint64_t /*id*/, const std::string& /*text*/, int& /*size*/) {}
    virtual void OnTransferGlobalSpeedDial(uint64_t /*id*/, bool /*flag*/, int& /*size*/) {}
    virtual void OnGetGlobalSpeedDialInfo(uint64_t /*id*/) {}
    virtual void OnTransferPrsList(uint64_t /*id*/, int& /*size*/) {}
    virtual void OnGetPrsListInfo(uint64_t /*id*/) {}
    virtual void OnPlayStream(uint64_t /*id*/, const std::string& /*text*/) {}
    virtual void OnStopStream(uint64_t /*id*/) {}
    virtual void OnStreamPlayed(uint64_t /*id*/, bool /*result*/) {}

    // Faults.
    virtual void OnFault(uint64_t /*id*/, int /*code*/, const std::string& /*text*/) {}

    // Calls lists and splits.
    virtual void OnGetActiveCalls(uint64_t /*id*/, const std::string& /*text*/) {}
    virtual void OnCallsListArrived(uint64_t /*id*/, const std::string& /*text*/,
                                    const ActiveCallInfoList& /*calls*/) {}
    virtual void OnSplitCall(uint64_t /*id*/, uint64_t /*firstCallId*/,
                             const PartyInfo& /*firstParty*/, uint64_t /*secondCallId*/,
                             const PartyInfo& /*secondParty*/) {}
    virtual void OnCallIsSplit(uint64_t /*id*/, uint64_t /*firstCallId*/,
                               const PartyInfo& /*firstParty*/, uint64_t /*secondCallId*/,
                               const PartyInfo& /*secondParty*/) {}
    virtual void OnCheckActiveCalls(uint64_t /*id*/, const std::vector<uint64_t>& /*callIds*/) {}
    virtual void OnMissingCallsListArrived(uint64_t /*id*/,
                                           const std::vector<uint64_t>& /*callIds*/) {}

    // Instant messages and online status.
    virtual void OnUpdateOnlineStatus(uint64_t /*id*/, const std::string& /*a*/,
                                      const std::string& /*b*/) {}
    virtual void OnUpdateCustomOnlineStatus(uint64_t /*id*/, const std::string& /*a*/,
                                            const std::string& /*b*/, const std::string& /*c*/) {}
    virtual void OnIncomingIMHandling(const std::string& /*extension*/, bool /*on*/) {}
    virtual void OnIMArrived(uint64_t /*id*/, const std::string& /*from*/,
                             const PartyInfo& /*contact*/, const PartyInfo& /*to*/,
                             const MsgContent& /*content*/) {}
    virtual void OnSendIM(uint64_t /*id*/, const std::string& /*from*/, const PartyInfo& /*sender*/,
                          int& /*zero*/, const PartyInfo& /*recipient*/,
                          const MsgContent& /*content*/) {}
    virtual void OnResponseIM(uint64_t /*id*/, int /*a*/, int /*b*/) {}
};
