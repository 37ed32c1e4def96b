/*
 * Moves call records (legs) through the states the exchange reports and keeps the active-call
 * list, the dialer and the listeners in step. OnCallStateChanged runs the local or remote handler
 * when the state number changed, then tells each listener, then ends records whose Trying report
 * closes a transfer. Records are reached by id through CallLock and found again after any step
 * that may have destroyed them; a destroyed record is never used afterwards. OnUnjoinedLocal
 * stores transferDoneCallId_ and starts a timer, and OnTransferDoneTimer later acts on that id
 * unless OnTryingRemote has cleared it.
 */
#include "calls/LegStateMachine.h"
#include "calls/CallStatusText.h"

#include "base/WriteLog.h"
#include "calls/CallManagerListener.h"
#include "calls/CallManagerState.h"
#include "calls/CallRequests.h"
#include "calls/DialerServices.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"

namespace {

// Delay, in milliseconds, between a transfer finishing and OnTransferDoneTimer taking over.
constexpr uint32_t kTransferDoneMs = 3000;
constexpr const char* kRingBackFile = "Halyx_us_ring_back.wav";
constexpr const char* kHoldMusicFile = "holdmusic.wav";
constexpr const char* kParkedFile = "callparked.wav";

// trState 0 is no transfer at all.
bool IsNoOrAttendedTransfer(const CallRecord& r) {
    return r.trState == 0 ||
           (r.trState == TrState::InProgress && r.transferType == TransferType::Attended);
}

}  // namespace

void LegStateMachine::OnCallStateChanged(uint64_t callId, int32_t state) {
    CallLock found(state_.Calls().FindCallRecord(callId));
    if (!found) {
        WriteLog("[CM] OnCallStateChanged: %llu State: %d. No such call", LogId(callId), state);
        return;
    }
    // Only numbers 0 to 5 run a handler, in the order of the switches below: Trying, Ringing,
    // Confirmed, Closed, Joined, Unjoined. A report of the record's own state as a number only
    // reaches the listeners.
    if (state >= 0 && state <= 5 && static_cast<int32_t>(found->state) != state) {
        RunLegHandler(found, state);
    }
    for (CallManagerListener* listener : state_.Listeners()) {
        // The record is found again for each listener because the handler or an earlier listener
        // may have destroyed it. A record with notify 0 is kept from the listeners.
        CallLock again(state_.Calls().FindCallRecord(callId));
        if (!again || again->notify == 0) {
            continue;
        }
        switch (state) {
            case 0:
                listener->OnCallTrying(*again);
                break;
            case 1:
                listener->OnCallRinging(*again);
                break;
            case 2:
                listener->OnCallConfirmed(*again);
                break;
            case 3:
                listener->OnCallClosed(*again);
                break;
            case 4:
                listener->OnCallJoined(*again);
                break;
            case 5:
                listener->OnCallUnjoined(*again);
                break;
            default:
                break;
        }
    }
    // A Trying report on a record whose blind transfer finished, or on a Transfering record, ends
    // that record here, after the listeners have seen it.
    if (state == 0) {
        CallLock record(state_.Calls().FindCallRecord(callId));
        if (record) {
            bool finished = false;
            if (record->trState == TrState::Finished &&
                record->transferType == TransferType::Blind) {
                state_.RemoveActiveCall(callId);
                if (state_.ActiveCalls().IsCurrent(callId)) {
                    state_.ActiveCalls().ForgetCurrent();
                }
                finished = true;
            }
            if (finished || record->state == LegState::Transfering) {
                state_.Finalize(*record);
                record.Destroy();
                state_.Dialer().EnableCallControls();
            }
        }
    }
}

void LegStateMachine::OnCallError(uint64_t callId, int32_t errorCode) {
    CallLock found(state_.Calls().FindCallRecord(callId));
    if (!found) {
        return;
    }
    found->errorCode = errorCode;
    if (found->kind == LegKind::Local) {
        OnErrorOccurredLocal(found);
    } else {
        OnErrorOccurredRemote(found);
    }
}

void LegStateMachine::RunLegHandler(CallLock& record, int32_t state) {
    const bool local = record->kind == LegKind::Local;
    switch (state) {
        case 0:
            local ? OnTryingLocal(record) : OnTryingRemote(record);
            break;
        case 1:
            local ? OnRingingLocal(record) : OnRingingRemote(record);
            break;
        case 2:
            local ? OnConfirmedLocal(record) : OnConfirmedRemote(record);
            break;
        case 3:
            local ? OnClosedLocal(record) : OnClosedRemote(record);
            break;
        case 4:
            local ? OnJoinedLocal(record) : OnJoinedRemote(record);
            break;
        case 5:
            local ? OnUnjoinedLocal(record) : OnUnjoinedRemote(record);
            break;
        default:
            break;
    }
}

// ---- local legs ----

void LegStateMachine::OnTryingLocal(CallLock& r) {
    WriteLog("[CM] OnTryingLocal: %llu.", LogId(r->callId));
    // A Transfering leg is shown as done, unless it is monitoring. Modes 1 to 3 map by monitorMode
    // - 1, so mode 2 shows Whisper and the leg counts as Confirmed.
    if (r->state == LegState::Transfering) {
        r->notify = 1;
        r->statusText = CallStatusText(CallStatus::Done);
        static constexpr CallStatus kModes[] = {CallStatus::ListenIn, CallStatus::Whisper,
                                                CallStatus::BargeIn};
        if (r->monitorMode >= 1 && r->monitorMode <= 3) {
            r->state = LegState::Confirmed;
            r->statusText = CallStatusText(kModes[r->monitorMode - 1]);
        }
        return;
    }
    // The guid worker starts only for a record that has no guid yet.
    if (r->callGuid.empty()) {
        state_.Manager().StartGuidWorker(r->callId);
    }
    r->state = LegState::Trying;
    // A park request or a rejoin keeps its own status text.
    if (r->parkState == ParkState::RequestOn || r->rejoining != 0) {
        return;
    }
    if (IsNoOrAttendedTransfer(*r)) {
        if (r->serviceCall != 0 && r->monitorMode >= 1 && r->monitorMode <= 3) {
            // Listening in (whispering, barging in) is what the operator asked for from the
            // first step: the monitored extension's call is not one she places.
            static constexpr CallStatus kAsked[] = {CallStatus::ListenIn, CallStatus::Whisper,
                                                    CallStatus::BargeIn};
            r->statusText = CallStatusText(kAsked[r->monitorMode - 1]);
        } else if (r->serviceCall != 0) {
            r->statusText = r->extendedService != 0 ? CallStatusText(CallStatus::Calling)
                                                    : CallStatusText(CallStatus::RequestingService);
        } else {
            r->statusText = CallStatusText(CallStatus::CallingLocalPhone);
        }
    }
    // A finished transfer overrides any text set above with Done.
    if (r->trState == TrState::Finished) {
        r->notify = 1;
        r->statusText = CallStatusText(CallStatus::Done);
    }
}

void LegStateMachine::OnRingingLocal(CallLock& r) {
    WriteLog("[CM] OnRingingLocal: %llu.", LogId(r->callId));
    r->state = LegState::Ringing;
    if (r->parkState == ParkState::RequestOn || r->rejoining != 0) {
        return;
    }
    if (IsNoOrAttendedTransfer(*r) && r->serviceCall == 0) {
        r->statusText = CallStatusText(CallStatus::WaitingLocalPickup);
    }
}

// Confirmation of the operator's leg makes it the active call. A service call goes on through
// MakeIndirectCall and skips the rest.
void LegStateMachine::OnConfirmedLocal(CallLock& r) {
    WriteLog("[CM] OnConfirmedLocal: %llu.", LogId(r->callId));
    state_.Dialer().SetActiveGuiID(r->guiId);
    state_.SetActiveCall(r->callId);
    r->state = LegState::Confirmed;
    if (r->serviceCall != 0) {
        state_.MakeIndirectCall(*r);
        return;
    }
    // A transfer, park or rejoin under way keeps the current status.
    if (r->trState != 0 || r->parkState != 0 || r->rejoining != 0) {
        return;
    }
    r->statusText = CallStatusText(CallStatus::ConfirmedLocally);
    // A leg with a peer rejoins it; a leg whose peer record is gone is closed as ended.
    if (r->peerId != 0) {
        CallLock peer(state_.Calls().FindCallRecord(r->peerId));
        if (peer) {
            // A party whose hold or park failed is left unjoined and not held: it waits for the
            // operator just as a held one does.
            const bool leftUnjoined = peer->state == LegState::Unjoined &&
                                      peer->holdState == HoldState::None &&
                                      peer->parkState == ParkState::None;
            if (peer->holdState != HoldState::AcceptOn && !leftUnjoined) {
                return;
            }
            if (peer->playing != 0) {
                state_.StopSound(*peer);
            }
            // Both legs drop their transfer and hold state and are marked rejoining before the
            // join, so the Joined reports that follow take the plain path.
            peer->transferType = 0;
            peer->trState = 0;
            peer->holdPhase = 0;
            peer->holdState = 0;
            peer->notify = 0;
            peer->rejoining = 1;
            peer->peerId = r->callId;
            r->relatedId = 0;
            r->transferType = 0;
            r->trState = 0;
            r->rejoining = 1;
            WriteLog("[CM] Re Joining, %llu %llu", LogId(r->callId), LogId(peer->callId));
            state_.Join(*r, *peer);
            return;
        }
        r->statusText = CallStatusText(CallStatus::Ended);
        state_.CloseLeg(*r);
        state_.DropActiveCall(r->callId);
        state_.Finalize(*r);
        r.Destroy();
        return;
    }
    // Without a peer, the leg calls the remote party. Ring-back starts once, guarded by playing,
    // and only when the exchange plays it.
    if (state_.CallRemoteParty(*r)) {
        if (r->playing == 0 && state_.RingBackOnExchange()) {
            r->playing = 1;
            state_.Requests().PlayMessage(r->callId, kRingBackFile, 100);
        }
    } else {
        r->statusText = CallStatusText(CallStatus::Failed);
        r->notify = 1;
    }
}

void LegStateMachine::OnClosedLocal(CallLock& r) {
    // The previous state is read before anything changes; the whole close depends on it.
    const LegState previous = r->state;
    WriteLog("[CM] OnClosedLocal: %llu. State: %s", LogId(r->callId), LegStateName(previous));
    // A party the operator holds ends with the operator's leg: nobody would take it back.
    const bool talked = previous == LegState::Confirmed || previous == LegState::Joined ||
                        (previous == LegState::Unjoined && r->ownHold != 0);
    if (previous == LegState::Confirmed && r->playing != 0) {
        state_.StopSound(*r);
    }
    if (talked) {
        r->statusText = CallStatusText(CallStatus::Ended);
        CallLock peer(state_.Calls().FindCallRecord(r->peerId));
        if (peer) {
            peer->state = LegState::Closed;
            // When the peer was the current call, this record takes its place in the active list
            // before the peer is removed, so the row stays active.
            if (state_.ActiveCalls().IsCurrent(peer->callId)) {
                state_.SetActiveCall(r->callId);
                state_.AddActiveCall(r->callId);
            }
            state_.RemoveActiveCall(peer->callId);
            // A record without a row of its own takes the peer's row.
            if (r->guiId == -1) {
                r->guiId = peer->guiId;
            }
            WriteLog("[CM] CloseCall %llu", LogId(peer->callId));
            state_.Requests().CloseCall(peer->callId);
            peer.Destroy();
        }
    }
    // A transfer under way is given up: the consultation leg closes and the held party is
    // reconnected. A nonzero reconnect result keeps the call going, and zero ends the held leg. In
    // both cases this record is destroyed.
    if (r->trState == TrState::InProgress) {
        if (talked || previous == LegState::Unjoined) {
            {
                CallLock peer(state_.Calls().FindCallRecord(r->peerId));
                if (peer) {
                    state_.CloseLeg(*peer);
                    peer.Destroy();
                }
            }
            state_.RemoveActiveCall(r->callId);
            CallLock held(state_.Calls().FindCallRecord(r->relatedId));
            if (held) {
                if (state_.ReconnectToHeld(*held, true, 2) != 0) {
                    r->originator = 0;
                    state_.Dialer().SetCallControlsState(*r, 1);
                } else {
                    state_.EndHeldLeg(held);
                    state_.Finalize(*r);
                }
                r.Destroy();
                return;
            }
        } else {
            // A transfer leg that closed before talking counts as a transfer that succeeded, or as
            // ended for a service call.
            r->statusText = r->serviceCall != 0 ? CallStatusText(CallStatus::Ended)
                                                : CallStatusText(CallStatus::TransferSucceeded);
        }
    }
    WriteLog("[CM] CurActive: %llu Closed: %llu", LogId(state_.ActiveCalls().Current()),
             LogId(r->callId));
    state_.DropActiveCall(r->callId);
    state_.Finalize(*r);
    r.Destroy();
}

void LegStateMachine::OnJoinedLocal(CallLock& r) {
    WriteLog("[CM] OnJoinedLocal: %llu.", LogId(r->callId));
    // rejoining is always cleared. The status changes only without a transfer or during an
    // attended one.
    r->rejoining = 0;
    if (IsNoOrAttendedTransfer(*r)) {
        r->state = LegState::Joined;
        r->joinTime = state_.Now();
        r->statusText = CallStatusText(CallStatus::Established);
    }
}

void LegStateMachine::OnUnjoinedLocal(CallLock& r) {
    WriteLog("[CM] OnUnjoinedLocal: %llu.", LogId(r->callId));
    r->state = LegState::Unjoined;
    bool release = false;
    // A blind transfer in progress lets this leg go. An attended one now calls the transfer
    // target, with ring-back as in OnConfirmedLocal. A finished transfer arms the transfer-done
    // timer with the peer's id and lets this leg go.
    if (r->trState == TrState::InProgress) {
        if (r->transferType == TransferType::Blind) {
            release = true;
        } else if (r->transferType == TransferType::Attended) {
            if (state_.CallRemoteParty(*r)) {
                if (r->playing == 0 && state_.RingBackOnExchange()) {
                    r->playing = 1;
                    state_.Requests().PlayMessage(r->callId, kRingBackFile, 100);
                }
            } else {
                r->statusText = CallStatusText(CallStatus::Failed);
                r->notify = 1;
            }
        }
    } else if (r->trState == TrState::Finished) {
        transferDoneCallId_ = r->peerId;
        state_.Manager().SetTimer(CallManagerState::kTimerTransferDone, kTransferDoneMs);
        release = true;
    }
    if (release) {
        // The ids are copied first because the record cannot be read once destroyed.
        const uint64_t callId = r->callId;
        const uint64_t heldId = r->relatedId;
        r->state = LegState::Closed;
        r.Destroy();
        WriteLog("[CM] CloseCall: %llu", LogId(callId));
        state_.Requests().CloseCall(callId);
        state_.RemoveActiveCall(callId);
        // The held party becomes active, and it becomes current only if the released call was
        // current.
        if (heldId != 0) {
            state_.AddActiveCall(heldId);
            if (state_.ActiveCalls().IsCurrent(callId)) {
                state_.SetActiveCall(heldId);
            }
        }
        return;
    }
    // A rejoining leg joins the held party. relatedId is cleared first so the held leg is not
    // taken up a second time.
    if (r->rejoining != 0) {
        CallLock held(state_.Calls().FindCallRecord(r->relatedId));
        r->relatedId = 0;
        if (held) {
            if (held->playing != 0) {
                state_.StopSound(*held);
            }
            held->peerId = r->callId;
            state_.Join(*r, *held);
        }
    }
}

void LegStateMachine::OnErrorOccurredLocal(CallLock& r) {
    r->statusText = state_.ErrorText(r->errorCode);
    WriteLog("[CM] OnErrorOccurredLocal: %s %llu.", r->statusText.c_str(), LogId(r->callId));
    // The failed local leg leaves the active list, and its peer is silenced and closed before the
    // record is finalized.
    state_.DropActiveCall(r->callId);
    {
        CallLock peer(state_.Calls().FindCallRecord(r->peerId));
        if (peer) {
            if (peer->playing != 0) {
                state_.StopSound(*peer);
            }
            state_.Requests().CloseCall(peer->callId);
            peer.Destroy();
        }
    }
    state_.Finalize(*r);
    r.Destroy();
}

// ---- remote legs ----

void LegStateMachine::OnTryingRemote(CallLock& r) {
    WriteLog("[CM] OnTryingRemote: %llu.", LogId(r->callId));
    if (r->callGuid.empty()) {
        state_.Manager().StartGuidWorker(r->callId);
    }
    r->state = LegState::Trying;
    // Any pending transfer-done timer now finds 0 and does nothing.
    transferDoneCallId_ = 0;
    // Service and extended-service calls keep the text they were given.
    if (r->serviceCall != 0 || r->extendedService != 0) {
        return;
    }
    if (r->holdState == 0 && r->trState == 0) {
        r->statusText = CallStatusText(CallStatus::Calling);
        // A record with notify 0 is not shown to the listeners, so the dialer row is told
        // directly.
        if (r->notify == 0) {
            state_.Dialer().SetGuiCallStatus(r->guiId, r->statusText);
        }
        return;
    }
    if (r->trState == TrState::InProgress || r->trState == TrState::Finished) {
        r->statusText = CallStatusText(CallStatus::TransferSucceeded);
        return;
    }
    // A held party that is not parked passes the progress on to a peer that is waiting for the
    // transfer.
    if (r->parkState == 0) {
        CallLock peer(state_.Calls().FindCallRecord(r->peerId));
        if (peer && peer->trState == TrState::Waiting) {
            peer->statusText = CallStatusText(CallStatus::Calling);
        }
    }
}

void LegStateMachine::OnRingingRemote(CallLock& r) {
    WriteLog("[CM] OnRingingRemote: %llu.", LogId(r->callId));
    r->state = LegState::Ringing;
    // A parking leg's ringing changes no text.
    if (r->parkState != 0) {
        return;
    }
    if (r->holdState != 0) {
        if (r->trState == 0) {
            CallLock peer(state_.Calls().FindCallRecord(r->peerId));
            if (peer && peer->trState == TrState::Waiting) {
                peer->statusText = CallStatusText(CallStatus::Ringing);
            }
        }
        return;
    }
    r->statusText = CallStatusText(CallStatus::Ringing);
    if (r->notify == 0) {
        state_.Dialer().SetGuiCallStatus(r->guiId, r->statusText);
    }
}

void LegStateMachine::OnConfirmedRemote(CallLock& r) {
    WriteLog("[CM] OnConfirmedRemote: %llu. T: %s. H: %s.", LogId(r->callId),
             TrStateName(r->trState), HoldStateName(r->holdState));
    r->state = LegState::Confirmed;
    // A leg confirmed for a park request waits for the hold that follows.
    if (r->parkState == ParkState::RequestOn) {
        return;
    }
    CallLock peer(state_.Calls().FindCallRecord(r->peerId));
    // With a peer, the two legs are joined into one row, taking the peer's gui id, after any sound
    // on the peer stops.
    if (peer) {
        if (r->trState == 0) {
            peer->statusText = CallStatusText(CallStatus::RemoteConfirmed);
        }
        if (peer->playing != 0) {
            WriteLog("[CM] Stop playing. %llu", LogId(peer->callId));
            state_.StopSound(*peer);
        }
        r->guiId = peer->guiId;
        r->rejoining = 1;
        peer->rejoining = 1;
        WriteLog("Join calls: %llu %llu", LogId(r->callId), LogId(peer->callId));
        state_.Join(*r, *peer);
        return;
    }
    // Without a peer, the first phase of an accepted hold plays hold music once.
    if (r->holdState == HoldState::AcceptOn && r->holdPhase == 1 && r->playing == 0 &&
        r->trState == 0) {
        r->statusText = CallStatusText(CallStatus::Held);
        r->playing = 1;
        WriteLog("[CM] Playing hold music. Target: %s. %llu", r->target.c_str(), LogId(r->callId));
        state_.Requests().PlayMessage(r->callId, kHoldMusicFile, 100);
    }
}

void LegStateMachine::OnClosedRemote(CallLock& r) {
    WriteLog(
        "[CM] OnClosedRemote: %llu. CallState: %s. TrState: %s. ParkState: %s . "
        "HoldState: %s",
        LogId(r->callId), LegStateName(r->state), TrStateName(r->trState),
        ParkStateName(r->parkState), HoldStateName(r->holdState));
    CallLock local(state_.Calls().FindCallRecord(r->peerId));
    if (local) {
        const uint64_t localId = local->callId;
        // A consultation leg carries no transfer state of its own until it is joined: its
        // local leg tells that a party waits on hold for this transfer.
        const bool consultation = local->trState == TrState::InProgress && local->relatedId != 0;
        // A transfer leg that closed gives up the transfer, as in OnClosedLocal: the local leg
        // closes and the held party is reconnected.
        if (r->trState == TrState::Waiting || r->trState == TrState::InProgress || consultation) {
            state_.RemoveActiveCall(r->callId);
            const uint64_t heldId = local->relatedId;
            state_.CloseLeg(*local);
            local.Destroy();
            CallLock held(state_.Calls().FindCallRecord(heldId));
            if (held) {
                if (state_.ReconnectToHeld(*held, true, 2) != 0) {
                    held->originator = 0;
                    state_.Dialer().SetCallControlsState(*r, 1);
                } else {
                    state_.EndHeldLeg(held);
                    state_.Finalize(*r);
                }
                r.Destroy();
                return;
            }
        } else if (r->parkState == ParkState::ParkOn) {
            r->statusText = CallStatusText(CallStatus::Parked);
            r->target = r->parkTarget;
            local->parkState = ParkState::ParkOn;
            local->playing = 1;
            WriteLog("[CM] Playing call park message. %llu", LogId(localId));
            state_.Requests().PlayMessage(localId, kParkedFile, 1);
            state_.Finalize(*r);
            r.Destroy();
            return;
        } else {
            // A plain hang-up closes the local leg. Its row, target and name carry over so that
            // Finalize records the call under them.
            local->state = LegState::Closed;
            r->guiId = local->guiId;
            r->target = local->target;
            r->displayName = local->displayName;
            state_.Requests().CloseCall(localId);
            local.Destroy();
        }
        r->statusText = CallStatusText(CallStatus::Ended);
        state_.DropActiveCall(localId);
        state_.Finalize(*r);
        r.Destroy();
        return;
    }
    // Without a local leg, an attended transfer with an accepted hold settles the row that has the
    // same gui id.
    CallLock row(state_.Calls().FindCallByGuiId(r->guiId));
    if (row && r->transferType == TransferType::Attended && r->holdState == HoldState::AcceptOn) {
        CallLock rowPeer(state_.Calls().FindCallRecord(row->peerId));
        const bool otherPeer = rowPeer && rowPeer->callId != r->callId;
        // The row is still calling: the row's other peer becomes the shown originator and the
        // active call, and the row is hidden.
        if ((row->state == LegState::Trying || row->state == LegState::Ringing) && otherPeer) {
            row->notify = 0;
            row->originator = 0;
            row->relatedId = 0;
            row->trState = 0;
            row->transferType = 0;
            rowPeer->notify = 1;
            rowPeer->originator = 1;
            rowPeer->relatedId = 0;
            rowPeer->trState = 0;
            rowPeer->transferType = 0;
            if (!state_.ActiveCalls().IsCurrent(rowPeer->callId)) {
                state_.AddActiveCall(rowPeer->callId);
            }
            state_.SetActiveCall(rowPeer->callId);
            state_.Dialer().SetCallControlsState(*rowPeer, 1);
        } else if (row->state == LegState::Joined && otherPeer) {
            row->notify = 1;
            row->originator = 1;
            row->relatedId = 0;
            row->kind = LegKind::Local;
            row->trState = 0;
            row->transferType = 0;
            rowPeer->notify = 0;
            rowPeer->originator = 0;
            rowPeer->relatedId = 0;
            rowPeer->kind = LegKind::Remote;
            rowPeer->trState = 0;
            rowPeer->transferType = 0;
            if (!state_.ActiveCalls().IsCurrent(row->callId)) {
                state_.RemoveActiveCall(state_.ActiveCalls().Current());
                state_.AddActiveCall(row->callId);
                state_.SetActiveCall(row->callId);
            }
            state_.Dialer().SetCallControlsState(*row, 0);
        } else {
            // Otherwise the row is silenced, closed, finalized and dropped from the active list.
            if (row->playing != 0) {
                state_.StopSound(*row);
            }
            state_.Requests().CloseCall(row->callId);
            state_.Finalize(*row);
            const uint64_t rowId = row->callId;
            if (rowPeer) {
                // The row's peer may be this very record: from here on only its id is used.
                rowPeer.Destroy();
            }
            state_.DropActiveCall(rowId);
        }
    }
    row.Reset();
    r.Destroy();
}

void LegStateMachine::OnJoinedRemote(CallLock& r) {
    WriteLog("[CM] OnJoinedRemote: %llu.", LogId(r->callId));
    r->state = LegState::Joined;
    r->rejoining = 0;
    r->joinTime = state_.Now();
    // Joining a finished transfer completes it: this record and its peer are destroyed, and the
    // controls come back.
    if (r->trState == TrState::Finished) {
        state_.Finalize(*r);
        const uint64_t peerId = r->peerId;
        if (peerId != 0) {
            state_.Calls().DestroyCallRecord(peerId);
        }
        r.Destroy();
        state_.Dialer().EnableCallControls();
        return;
    }
    r->statusText = CallStatusText(CallStatus::Established);
    CallLock peer(state_.Calls().FindCallRecord(r->peerId));
    if (peer) {
        // Both legs keep the earlier join time: if the peer joined at 100 and this leg at 105,
        // both show 100.
        if (peer->joinTime != 0) {
            r->joinTime = peer->joinTime;
        } else {
            peer->joinTime = r->joinTime;
        }
        r->trState = peer->trState;
        r->transferType = peer->transferType;
        r->relatedId = peer->relatedId;
        peer->statusText = CallStatusText(CallStatus::Established);
    }
}

void LegStateMachine::OnUnjoinedRemote(CallLock& r) {
    WriteLog("[CM] OnUnjoinedRemote: %llu.", LogId(r->callId));
    r->state = LegState::Unjoined;
    // A blind transfer's party, once unjoined, is handed to the transfer target, and its transfer
    // counts as finished.
    if ((r->trState == TrState::Waiting || r->trState == TrState::InProgress) &&
        r->transferType == TransferType::Blind) {
        r->trState = TrState::Finished;
        r->target = r->dialledNumber;
        WriteLog("[CM] Transfer to %s %llu", r->transferTarget.c_str(), LogId(r->callId));
        state_.Requests().TransferCall(r->callId, r->transferTarget,
                                       state_.ProfileConfig()->GetHudConfig().queueSipPhone);
        return;
    }
    // An attended transfer that finished joins this leg to the held party.
    if (r->transferType == TransferType::Attended && r->trState == TrState::Finished) {
        CallLock held(state_.Calls().FindCallRecord(r->relatedId));
        if (held) {
            if (held->playing != 0) {
                state_.StopSound(*held);
            }
            held->trState = TrState::Finished;
            held->holdPhase = 0;
            held->holdState = 0;
            held->originator = 0;
            held->peerId = r->callId;
            WriteLog("[CM] JOINING transfered call, %llu %llu", LogId(r->callId),
                     LogId(held->callId));
            r->peerId = held->callId;
            r->rejoining = 1;
            r->originator = 1;
            state_.Join(*r, *held);
        }
        return;
    }
    // An unjoined leg that the operator holds asks the exchange for the hold. If the request
    // cannot be sent, the failure is reported and the operator's hold ends.
    if (r->ownHold != 0 && r->holdState == HoldState::None) {
        WriteLog("[CM] Hold Call: %llu", LogId(r->callId));
        r->holdPhase = 2;
        r->holdState = HoldState::RequestOn;
        if (!state_.Requests().HoldCall(r->callId, true)) {
            state_.Dialer().OnCallHoldResult(*r, 0);
            state_.EndOwnHold(*r);
        }
        return;
    }
    // A park request puts the leg on hold first. If that fails, the hold state is cleared.
    if (r->parkState == ParkState::RequestOn) {
        WriteLog("[CM] Hold Call: %llu", LogId(r->callId));
        if (state_.Requests().HoldCall(r->callId, true)) {
            r->holdPhase = 2;
            r->holdState = HoldState::RequestOn;
        } else {
            WriteLog("ActiveGuiCall hold failed: State=%s. %llu", LegStateName(r->state),
                     LogId(r->callId));
            state_.Dialer().OnCallHoldResult(*r, 0);
            r->holdState = 0;
        }
    }
}

void LegStateMachine::OnErrorOccurredRemote(CallLock& r) {
    const std::string& text = state_.ErrorText(r->errorCode);
    WriteLog("[CM] OnErrorOccurredRemote: %llu. Error: %s", LogId(r->callId), text.c_str());
    CallLock local(state_.Calls().FindCallRecord(r->peerId));
    if (local) {
        const uint64_t localId = local->callId;
        // A transfer that failed gives up as in OnClosedRemote. Here the reconnect is asked with
        // false, and only a zero result ends the held leg.
        if (local->trState == TrState::Waiting || local->trState == TrState::InProgress) {
            state_.RemoveActiveCall(r->callId);
            const uint64_t heldId = local->relatedId;
            state_.CloseLeg(*local);
            local.Destroy();
            CallLock held(state_.Calls().FindCallRecord(heldId));
            if (held) {
                WriteLog("[CM] New local call");
                if (state_.ReconnectToHeld(*held, false, 2) == 0) {
                    state_.EndHeldLeg(held);
                    state_.Finalize(*r);
                }
                r.Destroy();
                return;
            }
        } else {
            // Otherwise the local leg is closed with the error's text.
            local->statusText = text;
            local->state = LegState::Closed;
            state_.Finalize(*local);
            state_.Requests().CloseCall(localId);
            local.Destroy();
        }
        state_.DropActiveCall(localId);
    } else if (r->trState == TrState::Finished && r->transferType == TransferType::Blind) {
        // The party's leg of a blind transfer, the operator's own leg already gone: the slot that
        // told the transfer under way tells that it failed, and why.
        r->statusText =
            strings::Load(r->transferTarget.starts_with("ar:") ? StringId::kVoiceMailTransferFailed
                                                               : StringId::kTransferFailed,
                          {text});
        state_.DropActiveCall(r->callId);
        state_.Finalize(*r);
    }
    r.Destroy();
}

void LegStateMachine::OnTransferDoneTimer() {
    if (transferDoneCallId_ == 0) {
        return;
    }
    const uint64_t remoteId = transferDoneCallId_;
    // The id is cleared before any work, so a second firing does nothing.
    transferDoneCallId_ = 0;
    CallLock remote(state_.Calls().FindCallRecord(remoteId));
    // Only a transfer whose remote leg is still joined is taken further.
    if (!remote || remote->state != LegState::Joined) {
        return;
    }
    {
        CallLock peer(state_.Calls().FindCallRecord(remote->peerId));
        if (peer) {
            state_.CloseLeg(*peer);
            peer.Destroy();
        }
    }
    state_.RemoveActiveCall(remoteId);
    CallLock held(state_.Calls().FindCallRecord(remote->relatedId));
    if (held) {
        // When the held party reconnects, the dialer row is bound to the leg it returns; a zero
        // result ends the held leg instead.
        const uint64_t legId = state_.ReconnectToHeld(*held, true, 5);
        if (legId != 0) {
            CallLock leg(state_.Calls().FindCallRecord(legId));
            if (leg) {
                state_.Dialer().RebindGuiCall(*leg);
            }
            remote->originator = 0;
        } else {
            state_.EndHeldLeg(held);
            state_.Finalize(*remote);
        }
    }
    remote.Destroy();
}
