// Placing and controlling calls, and the active-call list.
#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "calls/CallRequests.h"
#include "calls/CallStatusText.h"
#include "calls/FeatureKeyName.h"
#include "profile/WinConfig.h"

namespace {

// The target class of a dialled number from the exchange's extension type.
int32_t TargetClassOf(int extensionType) {
    // The listed extension types map to fixed classes, for example type 1 gives 2 and type 4 gives
    // 1; every unlisted type, including 2, 5, 6 and negative values, gives 5.
    switch (extensionType) {
        case 0:
            return 0;
        case 1:
            return 2;
        case 3:
            return 4;
        case 4:
            return 1;
        case 7:
            return 3;
        default:
            return 5;
    }
}

}  // namespace

// Returns false, and creates no record, when no own-phone leg can be reserved. Otherwise it fills
// a new Local record under its lock, adds the call to the active list and makes it current, then
// returns true.
bool CCallManager::MakeCall(bool serviceCall, const std::string& number,
                            const std::string& displayName, int32_t guiId) {
    const WinConfig& config = *state_.ProfileConfig();
    const HudConfig& hud = config.GetHudConfig();
    uint64_t callId = 0;
    // RequestOwnPhoneLeg supplies the call id. On failure callId stays unused and nothing is
    // registered.
    if (!state_.RequestOwnPhoneLeg(callId)) {
        return false;
    }
    CallLock lock(state_.Calls().CreateCallRecord(callId));
    CallRecord& record = *lock;
    record.kind = LegKind::Local;
    record.dialledNumber = number;
    record.ownParty = hud.username;
    // For a service call the dialled number is first compared with each programmable key's code.
    // The first key whose code is equal wins and gives the service type and a target named after
    // the key.
    if (serviceCall) {
        const auto& keys = config.GetProgKeyList().keys;
        const ProgKey* exact = nullptr;
        for (const ProgKey& key : keys) {
            if (key.code == number) {
                exact = &key;
                break;
            }
        }
        if (exact != nullptr) {
            record.serviceType = exact->kind;
            record.target = FeatureKeyName(*exact);
        } else {
            record.extendedService = 1;
            record.target = number;
            int mode = 0;
            for (const ProgKey& key : keys) {
                const int keyMode = key.kind >= 2 && key.kind <= 4 ? key.kind - 1 : 0;
                if (keyMode != 0 && !key.code.empty() && number.rfind(key.code, 0) == 0) {
                    mode = keyMode;
                }
            }
            if (mode != 0) {
                record.monitorMode = mode;
                // Three characters are cut whatever the matching code's length. For example, a
                // kind-3 key "*45" and number "*451234" give mode 2 and target "1234". A number of
                // three characters or fewer leaves the target empty.
                record.target = number.size() > 3 ? number.substr(3) : std::string();
            }
        }
    } else {
        record.target = number;
    }
    record.displayName = displayName;
    record.serviceCall = serviceCall ? 1 : 0;
    record.originator = 1;
    record.startTime = state_.Now();
    record.guiId = guiId;
    record.notify = 1;
    // The class comes from the extension type the settings report for the dialled number, through
    // TargetClassOf.
    record.targetClass = TargetClassOf(hud.GetExtensionType(number));
    // The call is added to the active list before it is made current, so the new call becomes the
    // selected one.
    state_.AddActiveCall(callId);
    state_.SetActiveCall(callId);
    return true;
}

// Asks the exchange to redirect the call to "tel:" followed by the operator's own username. The
// request's result is not checked, so the method returns 1 in every case.
int CCallManager::InterceptCall(uint64_t callId) {
    state_.Requests().RedirectCall(callId, "tel:" + state_.ProfileConfig()->GetHudConfig().username,
                                   "", "");
    return 1;
}

// Parks only a Joined leg with no transfer. Whichever of the leg and its peer is the current
// active call is parked: it gets the target, RequestOn and notify 0. The other leg takes the GUI
// id and the same park fields, and both are then unjoined.
int CCallManager::ParkCall(int32_t guiId, const std::string& parkTarget) {
    CallLock found(state_.Calls().FindCallByGuiId(guiId));
    if (!found) {
        WriteLog("ActiveGuiCall is null. guiID=%d", guiId);
        return 0;
    }
    if (found->state != LegState::Joined || found->transferType != 0) {
        WriteLog("ActiveGuiCall can't be parked: State=%s. %llu", LegStateName(found->state),
                 LogId(found->callId));
        return 0;
    }
    CallLock peer(state_.Calls().FindCallRecord(found->peerId));
    CallRecord* record = found.get();
    // The found leg is not current. Its peer must then exist and be current, otherwise nothing is
    // changed and 0 is returned.
    if (!state_.ActiveCalls().IsCurrent(record->callId)) {
        if (!peer) {
            WriteLog(" GuiCall is active. guiID=%d. %llu ActiveCID: %llu", guiId,
                     LogId(record->callId), LogId(state_.ActiveCalls().Current()));
            return 0;
        }
        if (!state_.ActiveCalls().IsCurrent(peer->callId)) {
            WriteLog("Joined call is not active. guiID=%d. %llu ActiveCID: %llu", guiId,
                     LogId(record->callId), LogId(state_.ActiveCalls().Current()));
            return 0;
        }
        // The peer stands for the call: it is the one to park.
        CallRecord* other = record;
        record = peer.get();
        record->parkTarget = parkTarget;
        record->parkState = ParkState::RequestOn;
        record->notify = 0;
        other->guiId = guiId;
        other->parkTarget = parkTarget;
        other->parkState = ParkState::RequestOn;
        return UnjoinForPark(*record, *other);
    }
    record->parkTarget = parkTarget;
    record->parkState = ParkState::RequestOn;
    record->notify = 0;
    if (!peer) {
        return 0;
    }
    peer->guiId = guiId;
    peer->parkTarget = parkTarget;
    peer->parkState = ParkState::RequestOn;
    return UnjoinForPark(*record, *peer);
}

// The two ids are ordered by originator: the leg with originator set goes first. Returns 1 only
// when the unjoin request was sent.
int CCallManager::UnjoinForPark(CallRecord& record, CallRecord& peer) {
    CallRequests& requests = state_.Requests();
    const bool sent = record.originator != 0 ? requests.UnjoinCalls(record.callId, peer.callId)
                                             : requests.UnjoinCalls(peer.callId, record.callId);
    return sent ? 1 : 0;
}

// Works as a toggle keyed on the local leg's ownHold. When it is 0 the call is held by unjoining
// the two legs. Otherwise the held call is retrieved through an exchange hold-off request. Both
// directions need a peer of the other kind.
int CCallManager::HoldOrRetrieveCall(int32_t guiId) {
    CallLock found(state_.Calls().FindCallByGuiId(guiId));
    if (!found) {
        WriteLog("ActiveGuiCall is null. guiID=%d", guiId);
        return 0;
    }
    CallLock peer(state_.Calls().FindCallRecord(found->peerId));
    if (!peer || found->kind == peer->kind) {
        WriteLog("Call can't be held: no party of its own. %llu", LogId(found->callId));
        return 0;
    }
    // Whichever of the pair is not Remote is treated as the local leg.
    CallRecord& remote = found->kind == LegKind::Remote ? *found : *peer;
    CallRecord& local = found->kind == LegKind::Remote ? *peer : *found;
    if (local.ownHold == 0) {
        // Only a plain conversation: a transfer or a park under way has its own hold.
        const auto plain = [](const CallRecord& leg) {
            return leg.state == LegState::Joined && leg.transferType == 0 && leg.trState == 0 &&
                   leg.parkState == 0 && leg.holdState == 0 && leg.rejoining == 0;
        };
        if (!plain(local) || !plain(remote)) {
            WriteLog("Call can't be held: State=%s. %llu", LegStateName(found->state),
                     LogId(found->callId));
            return 0;
        }
        // Both legs are flagged before the unjoin. If the unjoin fails the flags are cleared
        // again, so the pair is left as a plain conversation.
        local.ownHold = 1;
        remote.ownHold = 1;
        remote.guiId = guiId;
        WriteLog("[CM] Hold: UnjoinCall: %llu %llu", LogId(local.callId), LogId(remote.callId));
        if (!state_.Unjoin(local, remote)) {
            local.ownHold = 0;
            remote.ownHold = 0;
            return 0;
        }
        return 1;
    }
    // Taken back only once the exchange holds it; the rejoin follows the exchange's release.
    if (remote.holdState != HoldState::AcceptOn || remote.holdPhase != 2) {
        WriteLog("Held call can't be taken back yet: HoldState=%s. %llu",
                 HoldStateName(remote.holdState), LogId(remote.callId));
        return 0;
    }
    WriteLog("[CM] Retrieve Call: %llu", LogId(remote.callId));
    // If the hold-off request fails, holdState is not changed, so a later retrieve can be tried
    // again.
    if (!state_.Requests().HoldCall(remote.callId, false)) {
        return 0;
    }
    remote.holdState = HoldState::RequestOff;
    return 1;
}

// Only a Joined leg with a partner is transferred. With relatedId set, a second leg already
// exists: the record leaves the active list and both legs are marked Finished and Attended, and
// the peer inherits relatedId and the GUI id. Without it, the record keeps its former peer in
// relatedId and the link is cleared both ways. Either path ends with an unjoin whose result is not
// checked.
void CCallManager::TransferCall(CallRecord& record, const std::string& target, int32_t guiId) {
    WriteLog("[CM] CCallManager::TransferCall: Type: %d, Target: %s. ActiveCID: %llu",
             record.transferType, target.c_str(), LogId(state_.ActiveCalls().Current()));
    if (record.state != LegState::Joined) {
        WriteLog("WARNING: Transfer failed. Call is not joined. State = %s",
                 LegStateName(record.state));
        return;
    }
    CallLock peer(state_.Calls().FindCallRecord(record.peerId));
    if (!peer) {
        // A joined leg without its partner cannot be split; the call stays as it is.
        WriteLog("WARNING: Transfer failed. No joined call. %llu", LogId(record.callId));
        return;
    }
    if (record.relatedId != 0) {
        state_.RemoveActiveCall(record.callId);
        peer->trState = TrState::Finished;
        peer->relatedId = record.relatedId;
        peer->guiId = record.guiId;
        peer->transferType = TransferType::Attended;
        peer->notify = 1;
        record.trState = TrState::Finished;
        record.transferType = TransferType::Attended;
        record.notify = 0;
    } else {
        record.relatedId = record.peerId;
        record.notify = 1;
        peer->peerId = 0;
        peer->guiId = guiId;
        peer->transferType = record.transferType;
        // From here the party's leg tells only how the transfer ended, once, when it goes: a
        // leg that reported its steps to the slot (as the party's leg of a call split from the
        // operator's telephone does) would show the outcome an instant before the slot's end
        // replaces it, and it would never be heard.
        peer->notify = 0;
        record.peerId = 0;
    }
    WriteLog("[CM] UnjoinCall: %llu %llu", LogId(record.callId), LogId(peer->callId));
    state_.Unjoin(record, *peer);
}

// The transfer fields are cleared first. If the record is still joined to a peer, it is flagged
// rejoining and unjoined, and nothing more happens here. A peer that is not joined is closed and
// destroyed, and the record is rejoined to its held leg. When there is no held leg the record is
// finalised and destroyed instead.
void CCallManager::CancelTransfer(CallLock& record) {
    WriteLog("Cancel transfer : %llu", LogId(record->callId));
    record->trState = 0;
    record->transferType = 0;
    CallLock peer(state_.Calls().FindCallRecord(record->peerId));
    CallLock held(state_.Calls().FindCallRecord(record->relatedId));
    if (peer) {
        WriteLog("Canceltransfer: Joined Call State: %s. CallState: %s", LegStateName(peer->state),
                 LegStateName(record->state));
        if (record->state == LegState::Joined) {
            record->rejoining = 1;
            state_.Unjoin(*record, *peer);
            return;
        }
        state_.CloseLeg(*peer);
        peer.Destroy();
        record->peerId = 0;
        if (record->playing != 0) {
            state_.StopSound(*record);
        }
        if (held) {
            if (held->playing != 0) {
                state_.StopSound(*held);
            }
            record->relatedId = 0;
            held->peerId = record->callId;
            // Only the held leg's peerId is set before the join request. The record's relatedId is
            // cleared so the held leg is no longer counted as waiting.
            state_.Requests().JoinCalls(record->callId, held->callId);
        } else {
            WriteLog("CancelTransfer: Invalid xfer call. %llu", LogId(record->callId));
            state_.Finalize(*record);
            record.Destroy();
        }
        return;
    }
    // With no peer at all, the held leg is joined back and flagged to notify again. With no held
    // leg either, only the log entry is written.
    if (held) {
        if (held->playing != 0) {
            state_.StopSound(*held);
        }
        record->relatedId = 0;
        held->peerId = record->callId;
        held->notify = 1;
        state_.Requests().JoinCalls(record->callId, held->callId);
    } else {
        WriteLog("CancelTransfer: Invalid xfer call. %llu", LogId(record->callId));
    }
}

// guiId is reset to 0 and then receives the GUI id of the call that becomes current, if any.
// Returns 0 for an unknown or already Closed leg, and 1 for most other cases.
int CCallManager::CloseCall(uint64_t callId, int32_t& guiId) {
    guiId = 0;
    CallLock record(state_.Calls().FindCallRecord(callId));
    if (!record) {
        return 0;
    }
    WriteLog("[CM] CloseCall: %llu. %s", LogId(callId),
             record->kind == LegKind::Remote ? "Remote" : "Local");
    state_.RemoveActiveCall(callId);
    // The newest remaining active call becomes current. guiId stays 0 when no record is found for
    // it.
    auto pickNext = [this, &guiId]() {
        const uint64_t next = state_.ActiveCalls().Newest();
        state_.SetActiveCall(next);
        CallLock nextRecord(state_.Calls().FindCallRecord(next));
        guiId = nextRecord ? nextRecord->guiId : 0;
    };
    // A Remote leg is always destroyed, and the selection moves on even when this leg was not the
    // current one.
    if (record->kind == LegKind::Remote) {
        if (record->playing != 0) {
            WriteLog("[CM] Stop playing. %llu", LogId(callId));
            state_.StopSound(*record);
        }
        state_.CloseLeg(*record);
        record.Destroy();
        pickNext();
        return 1;
    }
    // For a local leg the selection moves only when the closed call was the current one.
    if (state_.ActiveCalls().IsCurrent(callId)) {
        pickNext();
    }
    switch (record->state) {
        // An Unjoined leg with no own hold is finalised and closed, but its record is kept. With
        // an own hold it falls through, so the held peer is closed as well.
        case LegState::Unjoined:
            if (record->ownHold == 0) {
                record->statusText = CallStatusText(CallStatus::Ended);
                state_.Finalize(*record);
                state_.CloseLeg(*record);
                return 1;
            }
            // The party the operator holds ends with the call: nobody would take it back.
            [[fallthrough]];
        case LegState::Confirmed:
        case LegState::Joined: {
            record->statusText = CallStatusText(CallStatus::Ended);
            state_.Finalize(*record);
            state_.CloseLeg(*record);
            CallLock peer(state_.Calls().FindCallRecord(record->peerId));
            if (peer) {
                state_.CloseLeg(*peer);
                peer.Destroy();
            }
            record.Destroy();
            return 1;
        }
        case LegState::Closed:
            record.Destroy();
            return 0;
        // A call still setting up is closed at the exchange and destroyed. It reports 1 only for a
        // monitor call.
        case LegState::Trying:
        case LegState::Ringing: {
            const int result = record->monitorMode != 0 ? 1 : 0;
            state_.Requests().CloseCall(callId);
            record.Destroy();
            return result;
        }
        default:
            return 1;
    }
}

// Logs how many call records exist, then asks the exchange for the active calls of the queue SIP
// phone set in the settings.
bool CCallManager::GetActiveCalls() {
    WriteLog("[CM] Total calls: %d", static_cast<int>(state_.Calls().CountCallRecords()));
    return state_.Requests().GetActiveCalls(state_.ProfileConfig()->GetHudConfig().queueSipPhone);
}
