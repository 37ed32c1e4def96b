#pragma once

#include <cstdint>

class CCallManager;
struct CallRecord;

// The leg-state machine: one handler per leg kind (local, remote) and reported state (trying,
// ringing, confirmed, closed, joined, unjoined, error), the listeners told after each change,
// and the wait that ends a finished transfer. A part of the call manager, on its GUI thread only;
// it changes the call table and places and ends legs through its manager.
class LegStateMachine {
public:
    explicit LegStateMachine(CCallManager& manager) : manager_(manager) {}
    LegStateMachine(const LegStateMachine&) = delete;
    LegStateMachine& operator=(const LegStateMachine&) = delete;

    // The exchange reports a leg in a new state (0 trying ... 5 unjoined).
    void OnCallStateChanged(uint64_t callId, int32_t state);
    void OnCallError(uint64_t callId, int32_t errorCode);
    // The transfer's wait is over: the remote leg that stayed is finished.
    void OnTransferDoneTimer();

private:
    void RunLegHandler(CallRecord& record, int32_t state);
    void OnTryingLocal(CallRecord& record);
    void OnRingingLocal(CallRecord& record);
    void OnConfirmedLocal(CallRecord& record);
    void OnClosedLocal(CallRecord& record);
    void OnJoinedLocal(CallRecord& record);
    void OnUnjoinedLocal(CallRecord& record);
    void OnErrorOccurredLocal(CallRecord& record);
    void OnTryingRemote(CallRecord& record);
    void OnRingingRemote(CallRecord& record);
    void OnConfirmedRemote(CallRecord& record);
    void OnClosedRemote(CallRecord& record);
    void OnJoinedRemote(CallRecord& record);
    void OnUnjoinedRemote(CallRecord& record);
    void OnErrorOccurredRemote(CallRecord& record);

    CCallManager& manager_;
    // The remote leg that ends when the transfer's wait is over; 0 none.
    uint64_t transferDoneCallId_ = 0;
};
