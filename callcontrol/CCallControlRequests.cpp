// The asynchronous requests: each queued for the link's network thread, its answer posted later.
#include "callcontrol/CCallControl.h"

#include <utility>

#include "base/Utility.h"
#include "messages/calls/CloseCallMethod.h"
#include "messages/calls/CreateCallMethod.h"
#include "messages/calls/GetActiveCallsMethod.h"
#include "messages/calls/HoldCallMethod.h"
#include "messages/calls/JoinCallsMethod.h"
#include "messages/calls/ParkCallMethod.h"
#include "messages/calls/RedirectCallMethod.h"
#include "messages/calls/SplitCallMethod.h"
#include "messages/calls/TransferCallMethod.h"
#include "messages/calls/UnjoinCallsMethod.h"
#include "messages/files/DeleteVoiceMailMethod.h"
#include "messages/im/IncomingIMHandlingMethod.h"
#include "messages/im/MsgContent.h"
#include "messages/im/ResponseIMMethod.h"
#include "messages/im/SendIMMethod.h"
#include "messages/im/UpdateCustomOnlineStatusMethod.h"
#include "messages/im/UpdateOnlineStatusMethod.h"
#include "messages/media/PlayMessageMethod.h"
#include "messages/subscription/SubscribeMethod.h"
#include "messages/subscription/UnsubscribeMethod.h"

// callId is cleared first and set only after the request is queued, so every false return leaves
// it 0.
bool CCallControl::CreateCall(uint64_t& callId, const std::string& originator,
                              const std::string& destination, const std::string& display,
                              const std::string& second, int serviceType) {
    callId = 0;
    PartyInfo party;
    // When the link is not ready or PartyInfo cannot parse the destination, nothing is built, no
    // id is drawn and nothing is queued.
    if (!IsReady() || !party.Parse(destination)) {
        return false;
    }
    // The call's id is drawn here, not by the exchange, so the caller holds it before any answer
    // arrives; call events quote the call id in CallEventHeader::id.
    const uint64_t id = Utility::GenerateUniqueNumber();
    auto method = std::make_unique<CreateCallMethod>();
    // An empty display or second text goes out as a single space, so neither field is ever empty
    // in the request; the last parameter is always an empty string.
    method->SetParams(id, originator, party, display.empty() ? " " : display,
                      second.empty() ? " " : second, serviceType, std::string());
    if (!Queue(std::move(method))) {
        return false;
    }
    // Reached only when Queue accepted the request, so a true return always comes with the
    // nonzero-checked-by-nobody id drawn above.
    callId = id;
    return true;
}

bool CCallControl::CloseCall(uint64_t callId) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<CloseCallMethod>();
    method->SetParams(callId, 0);
    return Queue(std::move(method));
}

bool CCallControl::TransferCall(uint64_t callId, const std::string& target,
                                const std::string& text) {
    PartyInfo party;
    // As in CreateCall, a target that PartyInfo cannot parse fails before anything is built or
    // queued.
    if (!IsReady() || !party.Parse(target)) {
        return false;
    }
    auto method = std::make_unique<TransferCallMethod>();
    method->SetParams(callId, party, text);
    return Queue(std::move(method));
}

bool CCallControl::JoinCalls(uint64_t firstCallId, uint64_t secondCallId) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<JoinCallsMethod>();
    method->SetParams(firstCallId, secondCallId);
    return Queue(std::move(method));
}

bool CCallControl::UnjoinCalls(uint64_t firstCallId, uint64_t secondCallId) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<UnjoinCallsMethod>();
    method->SetParams(firstCallId, secondCallId);
    return Queue(std::move(method));
}

bool CCallControl::PlayMessage(uint64_t callId, const std::string& fileName, int16_t value) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<PlayMessageMethod>();
    method->SetParams(callId, fileName, value, 0);
    return Queue(std::move(method));
}

bool CCallControl::HoldCall(uint64_t callId, int flag) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<HoldCallMethod>();
    // Any nonzero flag is sent as 1: a flag of 5 becomes 1, while 0 stays 0.
    method->SetParams(callId, flag != 0 ? 1 : 0);
    return Queue(std::move(method));
}

bool CCallControl::ParkCall(uint64_t callId, const std::string& target) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<ParkCallMethod>();
    method->SetParams(callId, target);
    return Queue(std::move(method));
}

bool CCallControl::SplitCall(uint64_t callId) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<SplitCallMethod>();
    // The split request carries only the call id, set through SetId rather than SetParams.
    method->SetId(callId);
    return Queue(std::move(method));
}

bool CCallControl::GetActiveCalls(const std::string& extension) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<GetActiveCallsMethod>();
    // A fresh request id is drawn but not returned, so the caller learns only whether the request
    // was queued.
    method->SetParams(Utility::GenerateUniqueNumber(), extension);
    return Queue(std::move(method));
}

bool CCallControl::RedirectCall(uint64_t callId, const std::string& target,
                                const std::string& callerId, const std::string& displayName) {
    PartyInfo party;
    // The redirect target must parse as a PartyInfo; otherwise false comes back with nothing
    // queued.
    if (!IsReady() || !party.Parse(target)) {
        return false;
    }
    // The redirect request takes a list of targets; this one always holds exactly the single
    // parsed party.
    PartyList targets{party};
    auto method = std::make_unique<RedirectCallMethod>();
    method->SetParams(callId, targets, callerId, displayName);
    return Queue(std::move(method));
}

// Each Subscribe method draws the subscription id only after IsReady passes and returns it only if
// Queue succeeds, so 0 always means nothing was queued. The id is the one subscription events
// carry in CallEventHeader::id and the one Unsubscribe takes.
uint64_t CCallControl::SubscribeMail(const std::string& extension) {
    if (!IsReady()) {
        return 0;
    }
    auto method = std::make_unique<SubscribeMethod>();
    const uint64_t id = Utility::GenerateUniqueNumber();
    // The five Subscribe methods differ only in which setter fills the SubscribeMethod; the setter
    // picks the kind of subscription.
    method->SetMailParams(id, extension);
    return Queue(std::move(method)) ? id : 0;
}

uint64_t CCallControl::SubscribeDialog(const std::string& extension) {
    if (!IsReady()) {
        return 0;
    }
    auto method = std::make_unique<SubscribeMethod>();
    const uint64_t id = Utility::GenerateUniqueNumber();
    method->SetDialogParams(id, extension);
    return Queue(std::move(method)) ? id : 0;
}

uint64_t CCallControl::SubscribePresence(const std::string& extension) {
    if (!IsReady()) {
        return 0;
    }
    auto method = std::make_unique<SubscribeMethod>();
    const uint64_t id = Utility::GenerateUniqueNumber();
    method->SetPresenceParams(id, extension, true);
    return Queue(std::move(method)) ? id : 0;
}

uint64_t CCallControl::SubscribeCDR() {
    if (!IsReady()) {
        return 0;
    }
    auto method = std::make_unique<SubscribeMethod>();
    const uint64_t id = Utility::GenerateUniqueNumber();
    method->SetCdrParams(id);
    return Queue(std::move(method)) ? id : 0;
}

uint64_t CCallControl::SubscribeExtList() {
    if (!IsReady()) {
        return 0;
    }
    auto method = std::make_unique<SubscribeMethod>();
    const uint64_t id = Utility::GenerateUniqueNumber();
    method->SetExtListParams(id);
    return Queue(std::move(method)) ? id : 0;
}

bool CCallControl::Unsubscribe(uint64_t subscriptionId) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<UnsubscribeMethod>();
    // The id is passed on unchecked: a 0 from a failed Subscribe call is queued like any other.
    method->setParams(subscriptionId);
    return Queue(std::move(method));
}

bool CCallControl::IncomingIMHandling(const std::string& extension, int flag) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<IncomingIMHandlingMethod>();
    method->SetParams(extension, flag);
    return Queue(std::move(method));
}

bool CCallControl::ResponseIM(uint64_t messageId, int flag, int code) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<ResponseIMMethod>();
    // messageId, flag and code are passed through as given, with no check beyond IsReady.
    method->SetParams(messageId, flag, code);
    return Queue(std::move(method));
}

uint64_t CCallControl::SendIM(const std::string& from, const std::string& recipient,
                              const std::string& displayName, const std::string& userName,
                              const std::string& type, const std::string& subType,
                              const std::string& body) {
    PartyInfo party;
    // An empty type, subtype or body, or a recipient that PartyInfo cannot parse, returns 0 before
    // any id is drawn.
    if (!IsReady() || type.empty() || subType.empty() || body.empty() || !party.Parse(recipient)) {
        return 0;
    }
    // type, subType and body are copied into one MsgContent in that order.
    const MsgContent content{type, subType, body};
    const uint64_t id = Utility::GenerateUniqueNumber();
    auto method = std::make_unique<SendIMMethod>();
    method->SetParams(id, from, party, displayName, userName, content);
    // The returned id is the message's id, which the WM_CC_IM_TAKEN header quotes; 0 means nothing
    // was queued.
    return Queue(std::move(method)) ? id : 0;
}

bool CCallControl::UpdateOnlineStatus(const std::string& extension, const std::string& status) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<UpdateOnlineStatusMethod>();
    // A request id is drawn but not returned, so only the queuing is reported.
    method->SetParams(Utility::GenerateUniqueNumber(), extension, status);
    return Queue(std::move(method));
}

bool CCallControl::UpdateCustomOnlineStatus(const std::string& extension, const std::string& status,
                                            const std::string& note) {
    if (!IsReady()) {
        return false;
    }
    auto method = std::make_unique<UpdateCustomOnlineStatusMethod>();
    method->SetParams(Utility::GenerateUniqueNumber(), extension, status, note);
    return Queue(std::move(method));
}

bool CCallControl::DeleteVoiceMail(const std::string& extension,
                                   const std::vector<int32_t>& messageIds) {
    // An empty id list is refused before anything is built, so a delete request never goes out
    // without message ids.
    if (!IsReady() || messageIds.empty()) {
        return false;
    }
    auto method = std::make_unique<DeleteVoiceMailMethod>();
    method->SetParams(Utility::GenerateUniqueNumber(), extension, messageIds);
    return Queue(std::move(method));
}
