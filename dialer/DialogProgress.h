#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>

// How far each dialog of the operator's own telephone has come. A dialog only moves on: trying,
// proceeding, early, confirmed, then its end. What the exchange reports of a dialog afterwards in
// a state it has passed (an "early" after "confirmed"), or in any state once it has ended (a
// "confirmed" after "terminated"), is stale: the phone pane must not step back to "Ringing..." or
// bring an ended call back with a running clock. The same state again moves nothing either (the
// party it names may still be news). A dialog is known by its call id and call GUID, as the
// exchange names it.
//
// Bounded: the ended dialogs are kept for the last kKept of them, and so are the dialogs under
// way (a telephone has a handful at a time). GUI thread, as the phone pane.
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
    // dialog's end. followed: whether the pane still follows the dialog (its call has a record);
    // one it does not is taken afresh at any state but after its end.
    Step Take(uint64_t callId, const std::string& callGuid, int32_t state, bool followed);
    // The link ended: the calls under way are reported again on the next one, as they are then.
    void ForgetUnderWay();

    static const char* StateName(int32_t state);

private:
    using Key = std::pair<uint64_t, std::string>;
    // The state's place in a dialog's life; -1 for a state that has none.
    static int Rank(int32_t state);
    void Remember(const Key& key, int rank);
    void RememberEnd(const Key& key);

    std::map<Key, int> underWay_;
    std::deque<Key> underWayOrder_;
    std::set<Key> ended_;
    std::deque<Key> endedOrder_;
};
