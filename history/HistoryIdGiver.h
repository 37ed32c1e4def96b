#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

// Gives new history entries their ids as one at a time would get them: the id proposed when no
// row and no entry has it, else one past the largest held or stored. The entries given ids join
// the lists as they get them. Only an id proposed is looked up among the entries held: most new
// entries propose none, and then nothing is hashed.
//
// Made for one burst on the history's thread; the lists outlive it.
template <class Entry>
class HistoryIdGiver {
public:
    using List = std::vector<std::unique_ptr<Entry>>;

    // largestRow: the largest id of the table's rows known to the store.
    HistoryIdGiver(uint64_t largestRow, std::initializer_list<const List*> lists)
        : largestRow_(largestRow), last_(largestRow), lists_(lists) {
        for (const List* list : lists_) {
            for (const auto& entry : *list) {
                last_ = std::max(last_, static_cast<uint64_t>(entry->record.id));
            }
        }
    }
    uint64_t Give(uint64_t proposed) {
        const uint64_t id =
            proposed != 0 && proposed > largestRow_ && !Held(proposed) ? proposed : last_ + 1;
        last_ = std::max(last_, id);
        if (held_) {
            held_->insert(id);
        }
        return id;
    }

private:
    bool Held(uint64_t id) {
        if (!held_) {
            held_.emplace();
            for (const List* list : lists_) {
                for (const auto& entry : *list) {
                    held_->insert(static_cast<uint64_t>(entry->record.id));
                }
            }
        }
        return held_->contains(id);
    }

    uint64_t largestRow_;
    uint64_t last_;
    std::vector<const List*> lists_;
    std::optional<std::unordered_set<uint64_t>> held_;
};
