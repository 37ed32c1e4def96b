#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "callcontrol/CallOfferEvent.h"
#include "callcontrol/CdrEvent.h"
#include "callcontrol/CodeTextEvent.h"
#include "callcontrol/ImEvent.h"
#include "callcontrol/IntPairEvent.h"
#include "calls/ImTakeAnswer.h"
#include "protocol/IRpcCallback.h"

struct CallRecord;

// What the call manager tells its listeners about calls, messages and the link. The docked panes
// are the listeners: the windows' pane base derives from this interface and makes every slot one
// that each pane must supply; the empty defaults here serve listeners without windows (tests,
// headless tools). The call manager calls them on the GUI thread, in the order the listeners
// were added, with the call-table mutex held where a record is passed. Payloads live only for the
// call: a listener copies what it keeps.
class CallManagerListener {
public:
    virtual ~CallManagerListener() = default;

    virtual void OnCallArrived(const CallOfferEvent&) {}
    virtual void OnDtmfInjected(CallRecord&) {}
    virtual void OnDtmfDigitDetected(CallRecord&) {}
    virtual void OnReservedEvent() {}
    virtual void OnMessagePlayed(CallRecord&) {}
    virtual void OnCallTrying(CallRecord&) {}
    virtual void OnCallRinging(CallRecord&) {}
    virtual void OnCallConfirmed(CallRecord&) {}
    virtual void OnCallClosed(CallRecord&) {}
    virtual void OnCallJoined(CallRecord&) {}
    virtual void OnCallUnjoined(CallRecord&) {}
    virtual void OnRequestFailed(CallRecord&, const CodeTextEvent&) {}
    virtual void OnMwiListArrived(const MwiInfoList&) {}
    virtual void OnCdrArrived(const CdrEvent&) {}
    // The call records that arrived together, oldest first. One at a time by default.
    virtual void OnCdrsArrived(const std::vector<CdrEvent>& cdrs) {
        for (const CdrEvent& cdr : cdrs) {
            OnCdrArrived(cdr);
        }
    }
    virtual void OnCallOriginated(const CallOfferEvent&) {}
    // The messages that arrived together, oldest first (a single message is a burst of one), with
    // the burst's answer to the exchange: a listener that keeps them commits them where the GUI
    // thread does not wait, holds the answer until the commit is known and marks what it
    // committed then; the exchange is answered once every holder has let the answer go, and a
    // message nobody marked is answered as not taken (the exchange sends it again).
    virtual void StoreIms(const std::vector<ImEvent>& /*ims*/,
                          const std::shared_ptr<ImTakeAnswer>& /*answer*/) {}
    virtual void OnImResponse(const uint64_t* /*messageId*/, const IntPairEvent&) {}
    // The exchange took a message the operator sent (its request was answered); the delivery
    // report follows as OnImResponse.
    virtual void OnImTaken(uint64_t /*requestId*/) {}
    // A request that is no call's failed without an answer (timed out, faulted, or its link
    // ended first): when it sent one of the operator's messages, the exchange never took it.
    virtual void OnImNotSent(uint64_t /*requestId*/, const CodeTextEvent&) {}
    virtual void OnRegistered() {}
    virtual void OnDisconnected(int32_t cause) { (void)cause; }
};
