#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "callcontrol/CdrEvent.h"
#include "callcontrol/ImEvent.h"
#include "calls/EventBurst.h"
#include "calls/ImAnswerBook.h"
#include "calls/ImTakeAnswer.h"

class CallManagerState;
struct Message;

// The call events and instant messages that reach the call manager: offers and originations,
// played messages, digits, failed requests, call records, instant messages and their delivery
// reports, a split call, the calls list, the answers to hold and park, and the message-waiting
// list. It keeps no state of its own: it turns each message into changes of the call table and
// calls of the listeners, through the state the manager shares with it. Its one state of its own
// is the bursts of instant messages and call records that wait to be handed on, and the answers
// the exchange is owed for arrived messages. A part of the
// call manager, on its GUI thread only.
class CallEvents {
public:
    explicit CallEvents(CallManagerState& state);
    CallEvents(const CallEvents&) = delete;
    CallEvents& operator=(const CallEvents&) = delete;

    void OnCallArrived(Message& message);
    void OnCallOriginatedEx(Message& message);
    void OnMessagePlayed(Message& message);
    void OnDtmfDetected(Message& message);
    void OnDtmfInjected(Message& message);
    void OnRequestFailed(Message& message);
    // Takes the call record into the burst; true when it is the burst's first, and the manager
    // then posts WM_CC_CDR_BURST_END behind the messages already waiting, so that a flood of
    // records is stored and shown many at a time.
    bool OnCdrArrived(Message& message);
    // The listeners get up to kCdrBurstLimit records of the burst (the history pane stores them);
    // true when some are left, and the manager then posts WM_CC_CDR_BURST_END again.
    static constexpr size_t kCdrBurstLimit = 500;
    bool OnCdrBurstEnd();
    size_t CdrBurstSize() const { return cdrBurst_.Size(); }
    // Takes the message into the burst; true when it is the burst's first, and the manager then
    // posts WM_CC_IM_BURST_END behind the messages already waiting, so that a flood is stored
    // and answered many at a time instead of one at a time.
    bool OnImArrived(Message& message);
    // The listeners get the burst (the messenger stores it), then the exchange is told of each
    // message whether it was taken: never before it is committed (a listener whose commit is
    // under way holds the answer back until it is known), and not at all when a listener that
    // keeps messages could not commit it. At most kImBurstLimit messages at a time, so
    // the windows paint and answer between the pieces of a flood; true when some are left, and
    // the manager then posts WM_CC_IM_BURST_END again.
    static constexpr size_t kImBurstLimit = 500;
    bool OnImBurstEnd();
    // The link's settings name another exchange or operator: no message from then on is taken
    // for one that came before.
    void ForgetArrivedIms() { imAnswers_->ForgetArrivals(); }
    void OnImResponse(Message& message);
    void OnImTaken(Message& message);
    void OnCallSplit(Message& message);
    void OnCallsListArrived(Message& message);
    void OnCallHeld(Message& message);
    void OnCallParked(Message& message);
    void OnMwiList(Message& message);
    // Sends an instant message from the operator's own phone; the request id, 0 when not sent.
    uint64_t SendIM(const std::string& number, const std::string& body, const std::string& type,
                    const std::string& subtype);

private:
    // The book keeps its unanswered arrivals in the history from the first burst it can.
    void RememberUnanswered();
    // An arrived message's id and the link it came on.
    struct ImArrival {
        uint64_t id = 0;
        uint32_t link = 0;
    };

    CallManagerState& state_;
    EventBurst<ImEvent, ImArrival> imBurst_;
    EventBurst<CdrEvent> cdrBurst_;
    // The answers of bursts whose commit is still under way reach the exchange through this while
    // the manager lives; once it is gone they are not sent.
    std::shared_ptr<ImAnswerBook> imAnswers_;
};
