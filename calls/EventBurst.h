#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <utility>
#include <vector>

// Events of one kind that wait to be handed on together, each with the id the exchange sent it
// under (Id: that id, or a record that holds it): taken in one at a time as they arrive and handed
// on a piece at a time, oldest first. A piece costs what it holds, however many events wait behind
// it. GUI thread only.
template <class Event, class Id = uint64_t>
class EventBurst {
public:
    struct Piece {
        std::vector<Event> events;
        std::vector<Id> ids;
    };

    // True when the event is the burst's first.
    bool Add(Event event, Id id) {
        waiting_.push_back(std::move(event));
        ids_.push_back(id);
        return waiting_.size() == 1;
    }

    // Up to limit events, the oldest, taken out of the burst.
    Piece Take(size_t limit) {
        const auto count = static_cast<std::ptrdiff_t>(std::min(waiting_.size(), limit));
        Piece piece;
        piece.events.assign(std::make_move_iterator(waiting_.begin()),
                            std::make_move_iterator(waiting_.begin() + count));
        piece.ids.assign(ids_.begin(), ids_.begin() + count);
        waiting_.erase(waiting_.begin(), waiting_.begin() + count);
        ids_.erase(ids_.begin(), ids_.begin() + count);
        return piece;
    }

    size_t Size() const { return waiting_.size(); }
    bool Empty() const { return waiting_.empty(); }

private:
    std::deque<Event> waiting_;
    std::deque<Id> ids_;
};
