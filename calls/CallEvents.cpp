/*
 * Turns call-control messages posted to the manager into call-record changes and listener
 * notifications. Each handler reads the typed header and payload it needs from the Message and
 * returns without effect when either is missing. Records are looked up under a CallLock, and then
 * every listener in state_.Listeners() is told. CDRs and instant messages are first gathered into
 * bursts by their arrival handlers. The burst-end handlers then hand them out in limited pieces
 * and return true while more remain, so the caller runs them again. IM answers go through an
 * ImAnswerBook shared with ImTakeAnswer objects, which answers the exchange through the state's
 * event sender.
 */
#include "calls/CallEvents.h"

#include <algorithm>
#include <cctype>

#include "base/StringUtils.h"
#include "base/WriteLog.h"
#include "callcontrol/CallEventHeader.h"
#include "callcontrol/CallOfferEvent.h"
#include "callcontrol/CdrEvent.h"
#include "callcontrol/CodeTextEvent.h"
#include "callcontrol/DecodeHtmlEntities.h"
#include "callcontrol/ImEvent.h"
#include "callcontrol/IntPairEvent.h"
#include "callcontrol/MwiListEvent.h"
#include "callcontrol/SplitCallEvent.h"
#include "calls/CallManagerListener.h"
#include "calls/CallManagerState.h"
#include "calls/CallRequests.h"
#include "calls/DialerServices.h"
#include "calls/EventRequests.h"
#include "history/CHistoryManager.h"
#include "messages/calls/ActiveCallInfo.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"

namespace {

// Returns null when the message carries no CallEventHeader; every handler checks for this.
const CallEventHeader* HeaderOf(const Message& message) {
    return message.header.Get<CallEventHeader>();
}

// Tells every listener about the call of the message's header, holding the call table while they
// run; nothing when the message has no header or the call no record.
template <class Notify>
void NotifyAboutRecord(CallTable& calls, const std::vector<CallManagerListener*>& listeners,
                       const Message& message, Notify notify) {
    const CallEventHeader* header = HeaderOf(message);
    if (header == nullptr) {
        return;
    }
    // A CallLock tests false when no record has this id; in that case no listener is told.
    CallLock record(calls.FindCallRecord(header->id));
    if (record) {
        for (CallManagerListener* listener : listeners) {
            notify(*listener, *record);
        }
    }
}

}  // namespace

CallEvents::CallEvents(CallManagerState& state)
    : state_(state),
      imAnswers_(std::make_shared<ImAnswerBook>(
          [&state](uint64_t messageId, bool taken) {
              // The sender is looked up at each answer, so one installed later is used. A taken
              // message is answered with flag 1, any other with 0.
              return state.EventRequestsSender().ResponseIM(messageId, taken ? 1 : 0);
          },
          [&state] { return state.EventRequestsSender().CurrentLink(); })) {}

void CallEvents::OnCallArrived(Message& message) {
    // Arrivals and originations go straight to the listeners with the offer; no call record is
    // looked up or created.
    if (const CallOfferEvent* offer = message.payload.Get<CallOfferEvent>()) {
        for (CallManagerListener* listener : state_.Listeners()) {
            listener->OnCallArrived(*offer);
        }
    }
}

void CallEvents::OnCallOriginatedEx(Message& message) {
    if (const CallOfferEvent* offer = message.payload.Get<CallOfferEvent>()) {
        for (CallManagerListener* listener : state_.Listeners()) {
            listener->OnCallOriginated(*offer);
        }
    }
}

void CallEvents::OnMessagePlayed(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    if (header == nullptr) {
        return;
    }
    CallLock record(state_.Calls().FindCallRecord(header->id));
    if (!record) {
        return;
    }
    // Marked as no longer playing before the listeners see the record.
    record->playing = 0;
    for (CallManagerListener* listener : state_.Listeners()) {
        listener->OnMessagePlayed(*record);
    }
    // The park message has been played to the operator: the parked call's local leg ends.
    if (record->kind == LegKind::Local && record->parkState == ParkState::ParkOn) {
        record->state = LegState::Closed;
        // CloseCall is sent before the record is destroyed, so the request still uses this
        // record's call id.
        state_.Requests().CloseCall(record->callId);
        record.Destroy();
    }
}

void CallEvents::OnDtmfDetected(Message& message) {
    // The digit stays here: the panes only learn that one was detected.
    NotifyAboutRecord(state_.Calls(), state_.Listeners(), message,
                      [](CallManagerListener& listener, CallRecord& record) {
                          listener.OnDtmfDigitDetected(record);
                      });
}

void CallEvents::OnDtmfInjected(Message& message) {
    NotifyAboutRecord(
        state_.Calls(), state_.Listeners(), message,
        [](CallManagerListener& listener, CallRecord& record) { listener.OnDtmfInjected(record); });
}

void CallEvents::OnRequestFailed(Message& message) {
    const CodeTextEvent* failure = message.payload.Get<CodeTextEvent>();
    // A failure needs both its code and text payload and a header; without either, nothing is
    // reported.
    if (failure == nullptr) {
        return;
    }
    const CallEventHeader* header = HeaderOf(message);
    if (header == nullptr) {
        return;
    }
    {
        CallLock record(state_.Calls().FindCallRecord(header->id));
        // A failure whose id belongs to a call goes to OnRequestFailed. Any other id is treated as
        // a sent IM's id and goes to OnImNotSent.
        if (record) {
            for (CallManagerListener* listener : state_.Listeners()) {
                listener->OnRequestFailed(*record, *failure);
            }
            return;
        }
    }
    for (CallManagerListener* listener : state_.Listeners()) {
        listener->OnImNotSent(header->id, *failure);
    }
}

bool CallEvents::OnCdrArrived(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    CdrEvent* cdr = message.payload.Get<CdrEvent>();
    if (cdr == nullptr) {
        return false;
    }
    // The CDR is moved out of the message payload. Without a header, it is added with id 0.
    return cdrBurst_.Add(std::move(*cdr), header != nullptr ? header->id : 0);
}

bool CallEvents::OnCdrBurstEnd() {
    if (cdrBurst_.Empty()) {
        return false;
    }
    // Taken out first: a listener that runs the loop may see the next burst begin.
    const EventBurst<CdrEvent>::Piece piece = cdrBurst_.Take(kCdrBurstLimit);
    for (CallManagerListener* listener : state_.Listeners()) {
        listener->OnCdrsArrived(piece.events);
    }
    return !cdrBurst_.Empty();
}

bool CallEvents::OnImArrived(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    ImEvent* im = message.payload.Get<ImEvent>();
    // An IM needs a header, because its id and link decide whether a repeat counts as a
    // redelivery.
    if (header == nullptr || im == nullptr) {
        return false;
    }
    return imBurst_.Add(std::move(*im), ImArrival{header->id, header->link});
}

bool CallEvents::OnImBurstEnd() {
    if (imBurst_.Empty()) {
        return false;
    }
    // Taken out first: a listener that runs the loop may see the next burst begin.
    EventBurst<ImEvent, ImArrival>::Piece piece = imBurst_.Take(kImBurstLimit);
    // Run before filtering, so messages left unanswered in earlier runs are already known when
    // redeliveries are checked.
    RememberUnanswered();
    // A message the exchange sent again after a new link is answered as its first arrival is,
    // and not taken twice.
    std::vector<ImEvent> ims;
    std::vector<uint64_t> tickets;
    ims.reserve(piece.events.size());
    tickets.reserve(piece.events.size());
    // piece.ids runs parallel to piece.events by index. A redelivered message is dropped from the
    // list; every other one gets a ticket from Hold.
    for (size_t i = 0; i < piece.events.size(); ++i) {
        const ImArrival& arrival = piece.ids[i];
        if (!imAnswers_->Redelivered(piece.events[i], arrival.id, arrival.link)) {
            tickets.push_back(imAnswers_->Hold(piece.events[i], arrival.id, arrival.link));
            ims.push_back(std::move(piece.events[i]));
        }
    }
    if (!ims.empty()) {
        // Answered when the last holder lets it go: here, unless a listener's commit is under way.
        auto answer = std::make_shared<ImTakeAnswer>(std::move(tickets), imAnswers_);
        // Every listener gets the same list and the same answer object.
        for (CallManagerListener* listener : state_.Listeners()) {
            listener->StoreIms(ims, answer);
        }
    }
    return !imBurst_.Empty();
}

void CallEvents::RememberUnanswered() {
    // Once the book remembers, the history is not read again.
    if (imAnswers_->Remembers()) {
        return;
    }
    WinConfig* config = state_.ProfileConfig();
    WinProfile* profile = config != nullptr ? config->GetProfile() : nullptr;
    CHistoryManager* history = profile != nullptr ? profile->GetHistoryManager() : nullptr;
    // What earlier runs kept is known once the stored messages are read: until then the book
    // remembers this run's alone, and the next burst asks again.
    if (history == nullptr || !history->IsLoaded()) {
        return;
    }
    // The callbacks capture the history manager by pointer, so it must outlive the book.
    imAnswers_->Remember(
        {[history](const std::string& what) { return history->KeepUnanswered(what); },
         [history](uint64_t key) { history->DropUnanswered(key); }},
        history->Unanswered());
}

void CallEvents::OnImResponse(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const IntPairEvent* result = message.payload.Get<IntPairEvent>();
    if (header == nullptr || result == nullptr) {
        return;
    }
    const uint64_t messageId = header->id;
    for (CallManagerListener* listener : state_.Listeners()) {
        // The listener gets a pointer to a local copy of the id, valid only during the call.
        listener->OnImResponse(&messageId, *result);
    }
}

void CallEvents::OnImTaken(Message& message) {
    if (const CallEventHeader* header = HeaderOf(message)) {
        for (CallManagerListener* listener : state_.Listeners()) {
            listener->OnImTaken(header->id);
        }
    }
}

uint64_t CallEvents::SendIM(const std::string& number, const std::string& body,
                            const std::string& type, const std::string& subtype) {
    // Returns 0 without sending when there is no config.
    if (state_.ProfileConfig() == nullptr) {
        return 0;
    }
    const HudConfig& hud = state_.ProfileConfig()->GetHudConfig();
    return state_.EventRequestsSender().SendIM(
        hud.queueSipPhone, "tel:" + number, hud.ownDisplayName, std::string(), type, subtype, body);
}

void CallEvents::OnCallSplit(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const SplitCallEvent* split = message.payload.Get<SplitCallEvent>();
    if (header == nullptr || split == nullptr) {
        return;
    }
    const uint64_t splitId = header->id;
    const CallOfferEvent& side1 = split->first;
    const CallOfferEvent& side2 = split->second;
    WriteLog("[CM] CallIsSplit: %llu. UserInfo1: %s [%llu]. UserInfo2: %s [%llu]", LogId(splitId),
             side1.From.c_str(), LogId(side1.OrigCallID), side2.From.c_str(),
             LogId(side2.OrigCallID));
    CallLock record(state_.Calls().FindCallRecord(splitId));
    if (!record) {
        WriteLog("[CM] Split call not found. CallID: %llu", LogId(splitId));
        return;
    }
    // Two legs with one id cannot be told apart; the call stays as it was.
    if (side1.OrigCallID == 0 || side2.OrigCallID == 0 || side1.OrigCallID == side2.OrigCallID) {
        WriteLog("[CM] Call split failed. CallID: %llu", LogId(splitId));
        // The call's row and controls are redrawn as they were before the split was requested.
        state_.Dialer().SetCallControlsState(*record, 1);
        state_.Dialer().DrawGuiCall(record->guiId);
        return;
    }
    const std::string ownSide = state_.OwnPhoneDestination();
    // The operator's side is found by comparing each side's From with the own phone destination,
    // ignoring case. If side 2 is the operator, side 2's id becomes the local leg and side 1's the
    // party; otherwise it is the reverse.
    const bool operatorIsSide2 = StringUtils::EqualsIgnoringCase(side2.From, ownSide);
    const uint64_t localId = operatorIsSide2 ? side2.OrigCallID : side1.OrigCallID;
    const uint64_t partyId = operatorIsSide2 ? side1.OrigCallID : side2.OrigCallID;

    // What the new legs take over, read before the split record goes: the exchange may give
    // one of the new legs the split call's own id.
    const CallRecord before = *record;
    // The split call leaves the active-call list before its record is destroyed.
    state_.RemoveActiveCall(splitId);
    record.Destroy();

    // The local leg takes over the operator-facing data and times of the split call, and joins the
    // active calls as the current one.
    CallLock local(state_.Calls().CreateCallRecord(localId));
    local->kind = LegKind::Local;
    local->state = LegState::Joined;
    local->viaExchange = 1;
    // Each leg's peerId names the other, linking the two legs in both directions.
    local->peerId = partyId;
    local->notify = 1;
    local->originator = operatorIsSide2 ? 0 : 1;
    local->displayName = before.displayName;
    local->target = before.target;
    local->guiId = before.guiId;
    local->callGuid = before.callGuid;
    local->joinTime = before.joinTime;
    local->startTime = before.startTime;
    local->statusText = before.statusText;
    local->targetClass = 2;
    state_.AddActiveCall(localId);
    state_.SetActiveCall(localId);

    CallLock remote(state_.Calls().CreateCallRecord(partyId));
    remote->kind = LegKind::Remote;
    remote->state = LegState::Joined;
    // Copied from the local leg, which already holds the split call's values.
    remote->callGuid = local->callGuid;
    remote->joinTime = local->joinTime;
    remote->startTime = local->startTime;
    remote->statusText = local->statusText;
    remote->viaExchange = 1;
    remote->peerId = localId;
    remote->originator = operatorIsSide2 ? 1 : 0;
    remote->targetClass = 2;
    // Released before the listeners run, so only the local leg is held while they are told.
    remote.Reset();

    for (CallManagerListener* listener : state_.Listeners()) {
        listener->OnCallJoined(*local);
    }
    WriteLog("[CM] Call was split successfully");
}

void CallEvents::OnCallsListArrived(Message& message) {
    const ActiveCallInfoList* calls = message.payload.Get<ActiveCallInfoList>();
    if (calls == nullptr) {
        return;
    }
    WriteLog("[CM] OnCallsListArrived size: %d", static_cast<int>(calls->size()));
    // A list consumed by a pending service call is not used to update rows.
    if (state_.CheckPendingServiceCall(*calls)) {
        return;
    }
    const std::string ownPhone = state_.ProfileConfig()->GetHudConfig().queueSipPhone;
    // The row shows the party on the other end of the operator's telephone.
    auto showParty = [&](CallRecord& record, const ActiveCallInfo& entry) {
        // Example: if the callee's number is the operator's queue phone, the caller is shown;
        // otherwise the callee is.
        const PartyInfo& other = entry.callee.number == ownPhone ? entry.caller : entry.callee;
        record.target = other.number;
        DecodeHtmlEntities(other.displayName, record.displayName);
        state_.Dialer().UpdateGuiCall(record.guiId, record.target, record.displayName);
    };
    for (const ActiveCallInfo& entry : *calls) {
        WriteLog(
            "[CM] Call: %llu , Hold: %d, Caller DN: %s. UN: %s. Callee DN: %s. UN: %s. GUID: %s",
            LogId(entry.callId), entry.onHold ? 1 : 0, entry.caller.displayName.c_str(),
            entry.caller.number.c_str(), entry.callee.displayName.c_str(),
            entry.callee.number.c_str(), entry.callGuid.c_str());
        CallLock record(state_.Calls().FindCallRecord(entry.callId));
        if (record) {
            showParty(*record, entry);
            // Legs already handled through the exchange only get their display updated.
            if (record->viaExchange != 0) {
                continue;
            }
            if (record->holdState != 0) {
                WriteLog("[CM] Call is held: %llu", LogId(entry.callId));
            } else if (record->splitRequested == 0 && record->monitorMode == 0) {
                WriteLog("[CM] SplitCall: %llu", LogId(entry.callId));
                // Marked before the request, so the same call in a later list is not split again.
                // Calls in monitor mode are never split.
                record->splitRequested = 1;
                state_.EventRequestsSender().SplitCall(entry.callId);
            }
            continue;
        }
        // An entry without a GUID would match any row whose call has none yet.
        if (entry.callGuid.empty() || entry.onHold) {
            continue;
        }
        // A row with no call record of its own is matched by GUID, shown with the party and marked
        // as a barge-in call.
        CallLock row(state_.Calls().FindGuiCallByGUID(entry.callGuid));
        if (row) {
            showParty(*row, entry);
            state_.Dialer().SetBargeinCall(row->guiId);
        }
    }
}

void CallEvents::OnCallHeld(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const IntPairEvent* answer = message.payload.Get<IntPairEvent>();
    if (header == nullptr || answer == nullptr) {
        return;
    }
    const uint64_t callId = header->id;
    // The payload's first value is the result and its second is the hold flag, nonzero for hold
    // and zero for release.
    const bool success = answer->first != 0;
    const int hold = answer->second;
    WriteLog("[CM] OnCallHeld. %llu %d Result: %s", LogId(callId), hold,
             success ? "Success" : "Failure");
    CallLock record(state_.Calls().FindCallRecord(callId));
    const int32_t request = hold != 0 ? HoldState::RequestOn : HoldState::RequestOff;
    // Only the answer to the request still outstanding counts; a late or repeated one would
    // undo what the first answer started.
    if (!record || record->holdPhase != 2 || record->holdState != request) {
        return;
    }
    if (record->ownHold != 0) {
        state_.Dialer().OnCallHoldResult(*record, success ? 1 : 0);
        // A party the exchange would not hold is the operator's again; one it would not let go
        // stays held.
        if (success == (request == HoldState::RequestOff)) {
            // Trace: a release that succeeded, or a hold that was refused, ends the operator's own
            // hold. A hold that succeeded, or a release that was refused, leaves the call in
            // AcceptOn.
            state_.EndOwnHold(*record);
        } else {
            record->holdState = HoldState::AcceptOn;
        }
        return;
    }
    if (success) {
        state_.Dialer().OnCallHoldResult(*record, 1);
        // Moves the hold state two steps on from the request. A pending park target is sent only
        // after the hold has succeeded.
        record->holdState = request + 2;
        if (!record->parkTarget.empty()) {
            state_.EventRequestsSender().ParkCall(record->callId, record->parkTarget);
        }
        return;
    }
    WriteLog("Failed to %s call: %llu",
             request == HoldState::RequestOn ? "RequestOn" : "RequestOff", LogId(callId));
    state_.Dialer().OnCallHoldResult(*record, 0);
    // A failed request clears the hold phase, the hold state and the park state before the
    // operator is reconnected to the call.
    record->holdPhase = 0;
    record->holdState = 0;
    record->parkState = 0;
    state_.ReconnectOperator(record, true);
}

void CallEvents::OnCallParked(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const CodeTextEvent* answer = message.payload.Get<CodeTextEvent>();
    if (header == nullptr || answer == nullptr) {
        return;
    }
    const uint64_t callId = header->id;
    // A nonzero code means success. The text is the park extension and is only logged.
    const bool success = answer->code != 0;
    WriteLog("[CM] OnCallParked. %llu Ext:%s Result: %s", LogId(callId), answer->text.c_str(),
             success ? "Success" : "Failure");
    CallLock record(state_.Calls().FindCallRecord(callId));
    if (!record) {
        return;
    }
    if (success) {
        // The exchange now closes the leg; its close plays the park message to the operator.
        record->parkState = ParkState::ParkOn;
        return;
    }
    WriteLog("Failed to park call: %llu", LogId(callId));
    // A failed park clears the park state and reconnects the operator; unlike a hold failure, the
    // second argument is false.
    record->parkState = 0;
    state_.ReconnectOperator(record, false);
}

void CallEvents::OnMwiList(Message& message) {
    if (const MwiListEvent* list = message.payload.Get<MwiListEvent>()) {
        for (CallManagerListener* listener : state_.Listeners()) {
            // The entries are passed on as they arrived, with no call record involved.
            listener->OnMwiListArrived(list->entries);
        }
    }
}
