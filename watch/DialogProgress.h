#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>

// How far each dialog has come, as the exchange reports the dialogs of a telephone: the
// operator's own in the phone pane, every watched extension's on its card. A dialog only moves
// on: trying, proceeding, early, confirmed, then its end. What the exchange reports of a dialog
// afterwards in a state it has passed (an "early" after "confirmed"), or in any state once it has
// ended (a "confirmed" after "terminated"), is stale: a call must not step back to ringing nor
// come back with a running clock once it has ended. The same state again moves nothing either
// (the party it names may still be news). A dialog is known by its call id and call GUID, as the
// exchange names it.
//
// Where a dialog is now is kept here (Take) or by the caller's own record of it (TakeAt); the
// ended dialogs are kept here for the last kKept of them, and so are the dialogs under way that
// are kept here (a telephone has a handful at a time). One owner thread: the GUI thread, as the
// phone pane and the cards.
class DialogProgress {
public:
    // The exchange's dialog states.
    enum State : int32_t {
        kTrying = 0,
        kProceeding = 1,
        kEarly = 2,
        kTerminated = 3,
        kConfirmed = 4,
        kNone = 5,
    };
    enum class Step {
        Forward,   // the dialog has come further: it is in that state now
        Same,      // the state it is in already
        Back,      // a state it has passed: stale, the dialog stays where it is
        AfterEnd,  // the dialog has ended: stale
    };
    static constexpr size_t kKept = 256;

    // What the state is to the dialog; Forward makes it the dialog's state, and a terminated
    // dialog's end. followed: whether the caller still follows the dialog (its call has a
    // record); one it does not is taken afresh at any state but after its end.
    Step Take(uint64_t callId, const std::string& callGuid, int32_t state, bool followed);
    // The same for a caller whose own record of the dialog says where it is: at is the state it
    // has come to, kNone for a dialog the caller holds no record of. Only its end is kept here.
    Step TakeAt(uint64_t callId, const std::string& callGuid, int32_t at, int32_t state);
    // The link ended: the calls under way are reported again on the next one, as they are then.
    void ForgetUnderWay();

    // Whether the state has a place in a dialog's life: "None" and values the exchange has not
    // named have none, and move no dialog anywhere.
    static bool HasPlace(int32_t state) { return Rank(state) >= 0; }
    // "Trying", "Proceeding", "Early", "Terminated", "Confirmed", "None"; unknown for any other
    // value.
    static const char* StateName(int32_t state, const char* unknown = "Unknown");
    // A state the dialog has passed, or any after its end: the report is left as it came.
    static bool IsStale(Step step) { return step == Step::Back || step == Step::AfterEnd; }
    // Why a stale report was left, for the log: "has gone further" or "has ended".
    static const char* StaleReason(Step step);

private:
    using Key = std::pair<uint64_t, std::string>;
    // The state's place in a dialog's life; -1 for a state that has none.
    static int Rank(int32_t state);
    void Remember(const Key& key, int32_t state);
    void RememberEnd(const Key& key);

    // Lists rather than deques: an empty one holds no memory, and every watched phone has one.
    std::map<Key, int32_t> underWay_;
    std::list<Key> underWayOrder_;
    std::set<Key> ended_;
    std::list<Key> endedOrder_;
};
