/*
 * Keeps each dialog from moving back in its life. Rank orders the states, TakeAt classifies a
 * report against the state reached, and Take finds that state here and records forward steps.
 * TakeAt alone checks the ended set and records an end. Remember and RememberEnd pair each
 * container with an insertion-order list that evicts the oldest key once more than kKept are held.
 */
#include "watch/DialogProgress.h"

#include <algorithm>

// The rank follows a dialog's life, not the enum's values: kTerminated (3) ranks last at 4, after
// kConfirmed (4), which ranks 3. kNone and unknown values rank -1.
int DialogProgress::Rank(int32_t state) {
    switch (state) {
        case kTrying:
            return 0;
        case kProceeding:
            return 1;
        case kEarly:
            return 2;
        case kConfirmed:
            return 3;
        case kTerminated:
            return 4;
        default:
            return -1;
    }
}

const char* DialogProgress::StateName(int32_t state, const char* unknown) {
    static const char* const kNames[] = {"Trying",     "Proceeding", "Early",
                                         "Terminated", "Confirmed",  "None"};
    // Indexed by the enum value, so "Terminated" stands before "Confirmed"; the six names cover 0
    // to 5.
    return state >= 0 && state <= 5 ? kNames[state] : unknown;
}

const char* DialogProgress::StaleReason(Step step) {
    return step == Step::AfterEnd ? "has ended" : "has gone further";
}

DialogProgress::Step DialogProgress::Take(uint64_t callId, const std::string& callGuid,
                                          int32_t state, bool followed) {
    const Key key(callId, callGuid);
    const auto known = underWay_.find(key);
    // With no record the dialog counts as kNone (rank -1), so any ranked state is Forward unless
    // the dialog has ended.
    const int32_t at = followed && known != underWay_.end() ? known->second : kNone;
    const Step step = TakeAt(callId, callGuid, at, state);
    // An end is not kept as an under-way state; TakeAt has already moved the key into the ended
    // set.
    if (step == Step::Forward && state != kTerminated) {
        Remember(key, state);
    }
    return step;
}

DialogProgress::Step DialogProgress::TakeAt(uint64_t callId, const std::string& callGuid,
                                            int32_t at, int32_t state) {
    const Key key(callId, callGuid);
    if (ended_.count(key) != 0) {
        return Step::AfterEnd;
    }
    const int rank = Rank(state);
    if (rank < 0) {
        return Step::Same;
    }
    // A dialog at kEarly (rank 2) makes proceeding (1) Back, early Same, and confirmed (3)
    // Forward.
    const int reached = Rank(at);
    if (rank < reached) {
        return Step::Back;
    }
    if (rank == reached) {
        return Step::Same;
    }
    // An unranked state returned Same above, so only a forward step to terminated records an end.
    if (state == kTerminated) {
        RememberEnd(key);
    }
    return Step::Forward;
}

void DialogProgress::ForgetUnderWay() {
    underWay_.clear();
    underWayOrder_.clear();
}

void DialogProgress::Remember(const Key& key, int32_t state) {
    // insert_or_assign updates a known key in place and leaves the order list alone, so eviction
    // goes by each key's first Remember.
    const auto [at, added] = underWay_.insert_or_assign(key, state);
    if (!added) {
        return;
    }
    underWayOrder_.push_back(key);
    // Each call adds at most one key, so one eviction brings the count back to kKept.
    if (underWayOrder_.size() > kKept) {
        underWay_.erase(underWayOrder_.front());
        underWayOrder_.pop_front();
    }
}

void DialogProgress::RememberEnd(const Key& key) {
    // Only a key that was under way is in the order list, so it is searched for only then, and the
    // search finds it.
    if (underWay_.erase(key) != 0) {
        underWayOrder_.erase(std::find(underWayOrder_.begin(), underWayOrder_.end(), key));
    }
    ended_.insert(key);
    endedOrder_.push_back(key);
    if (endedOrder_.size() > kKept) {
        ended_.erase(endedOrder_.front());
        endedOrder_.pop_front();
    }
}
