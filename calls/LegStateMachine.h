#pragma once

#include <cstdint>

class CallLock;
class CallManagerState;

// The leg-state machine: one handler per leg kind (local, remote) and reported state (trying,
// ringing, confirmed, closed, joined, unjoined, error), the listeners told after each change,
// and the wait that ends a finished transfer. A part of the call manager, on its GUI thread only;
// it changes the call table and places and ends legs through the state the manager shares with
// it. A handler gets the guard of its record and destroys the record through it, so nothing
// touches the record afterwards.
class LegStateMachine {
public:
    explicit LegStateMachine(CallManagerState& state) : state_(state) {}
    LegStateMachine(const LegStateMachine&) = delete;
    LegStateMachine& operator=(const LegStateMachine&) = delete;

    // The exchange reports a leg in a new state (0 trying ... 5 unjoined).
    void OnCallStateChanged(uint64_t callId, int32_t state);
    void OnCallError(uint64_t callId, int32_t errorCode);
    // The transfer's wait is over: the remote leg that stayed is finished.
    void OnTransferDoneTimer();

private:
    void RunLegHandler(CallLock& record, int32_t state);
    void OnTryingLocal(CallLock& record);
    void OnRingingLocal(CallLock& record);
    void OnConfirmedLocal(CallLock& record);
    void OnClosedLocal(CallLock& record);
    void OnJoinedLocal(CallLock& record);
    void OnUnjoinedLocal(CallLock& record);
    void OnErrorOccurredLocal(CallLock& record);
    void OnTryingRemote(CallLock& record);
    void OnRingingRemote(CallLock& record);
    void OnConfirmedRemote(CallLock& record);
    void OnClosedRemote(CallLock& record);
    void OnJoinedRemote(CallLock& record);
    void OnUnjoinedRemote(CallLock& record);
    void OnErrorOccurredRemote(CallLock& record);

    CallManagerState& state_;
    // The remote leg that ends when the transfer's wait is over; 0 none.
    uint64_t transferDoneCallId_ = 0;
};
