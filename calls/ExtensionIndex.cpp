/*
 * Indexes the borrowed extension list by number in an open-addressing table of list positions. The
 * constructor enters each extension, and first_ records, for each position, the position of the
 * first extension with the same number. Find returns that first extension and marks it listed.
 * Append pushes a new extension and enters it, rebuilding the table when it would pass half full.
 * Every entry or lookup adds to the shared examined counter.
 */
#include "calls/ExtensionIndex.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

ExtensionIndex::ExtensionIndex(std::vector<HUDExtension>& list, uint64_t& examined)
    : list_(list), examined_(examined) {
    listed_.assign(list.size(), false);
    first_.reserve(list.size());
    slots_.assign(Capacity(list.size()), kEmpty);
    for (size_t i = 0; i < list.size(); ++i) {
        ++examined_;
        // Duplicates point to the earlier position: numbers "10", "11", "10" give first_ = {0, 1,
        // 0}.
        first_.push_back(Place(i));
    }
}

HUDExtension* ExtensionIndex::Find(const std::string& number) {
    ++examined_;
    const uint32_t at = slots_[Slot(number)];
    if (at == kEmpty) {
        return nullptr;
    }
    listed_[at] = true;
    return &list_[at];
}

void ExtensionIndex::Append(HUDExtension extension) {
    const size_t place = list_.size();
    list_.push_back(std::move(extension));
    listed_.push_back(true);
    // Example: 8 extensions give 16 slots with 8 used. The 9th gives 2*9 = 18 > 16, so there are
    // bit_ceil(18) = 32 slots, and only positions that are first with their number are entered
    // again.
    if (2 * (used_ + 1) > slots_.size()) {
        // Entered again, at most half full.
        slots_.assign(Capacity(list_.size()), kEmpty);
        used_ = 0;
        for (size_t i = 0; i < first_.size(); ++i) {
            if (first_[i] == i) {
                Place(i);
            }
        }
    }
    first_.push_back(Place(place));
}

size_t ExtensionIndex::Slot(std::string_view number) const {
    // The slot count is a power of two, so the mask wraps it. Linear probing stops at the number
    // or at an empty slot, and an empty slot always exists because the table is at most half full.
    size_t slot = std::hash<std::string_view>{}(number) & (slots_.size() - 1);
    while (slots_[slot] != kEmpty && list_[slots_[slot]].extension != number) {
        slot = (slot + 1) & (slots_.size() - 1);
    }
    return slot;
}

size_t ExtensionIndex::Place(size_t place) {
    const size_t slot = Slot(list_[place].extension);
    if (slots_[slot] == kEmpty) {
        slots_[slot] = static_cast<uint32_t>(place);
        ++used_;
    }
    return slots_[slot];
}

size_t ExtensionIndex::Capacity(size_t count) {
    // Example: 20 extensions give bit_ceil(40) = 64 slots; 5 give the floor of 16.
    return std::max<size_t>(16, std::bit_ceil(2 * count));
}
