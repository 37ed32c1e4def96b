#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calls/ImEvent.h"

class CallManagerState;
struct Message;

// The call events and instant messages that reach the call manager: offers and originations,
// played messages, digits, failed requests, call records, instant messages and their delivery
// reports, a split call, the calls list, the answers to hold and park, and the message-waiting
// list. It keeps no state of its own: it turns each message into changes of the call table and
// calls of the listeners, through the state the manager shares with it. Its one state of its own
// is the burst of instant messages that waits to be handed on. A part of the call manager, on its
// GUI thread only.
class CallEvents {
public:
    explicit CallEvents(CallManagerState& state) : state_(state) {}
    CallEvents(const CallEvents&) = delete;
    CallEvents& operator=(const CallEvents&) = delete;

    void OnCallArrived(Message& message);
    void OnCallOriginatedEx(Message& message);
    void OnMessagePlayed(Message& message);
    void OnDtmfDetected(Message& message);
    void OnDtmfInjected(Message& message);
    void OnRequestFailed(Message& message);
    void OnCdrArrived(Message& message);
    // Takes the message into the burst; true when it is the burst's first, and the manager then
    // posts WM_CC_IM_BURST_END behind the messages already waiting, so that a flood is stored
    // and answered many at a time instead of one at a time.
    bool OnImArrived(Message& message);
    // The listeners get the burst (the messenger stores it), then the exchange is told that each
    // message was taken: never before it is stored. At most kImBurstLimit messages at a time, so
    // the windows paint and answer between the pieces of a flood; true when some are left, and
    // the manager then posts WM_CC_IM_BURST_END again.
    static constexpr size_t kImBurstLimit = 500;
    bool OnImBurstEnd();
    size_t ImBurstSize() const { return imBurst_.size(); }
    void OnImResponse(Message& message);
    void OnCallSplit(Message& message);
    void OnCallsListArrived(Message& message);
    void OnCallHeld(Message& message);
    void OnCallParked(Message& message);
    void OnMwiList(Message& message);
    // Sends an instant message from the operator's own phone; the request id, 0 when not sent.
    uint64_t SendIM(const std::string& number, const std::string& body, const std::string& type,
                    const std::string& subtype);

private:
    CallManagerState& state_;
    std::vector<ImEvent> imBurst_;
    std::vector<uint64_t> imBurstIds_;
};
