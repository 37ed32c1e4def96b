#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "watch/HUDExtension.h"

// The exchange's extensions by number (the first one with each number), so that a list of
// 50,000 is matched in one pass instead of one pass per entry, and which numbers a list carried.
// The table holds places in the list, in open addressing: it takes no room per extension and
// copies no number, which for a list of 50,000 is what matching it would otherwise cost. Every
// extension looked at or up is counted in examined.
class ExtensionIndex {
public:
    ExtensionIndex(std::vector<HUDExtension>& list, uint64_t& examined);

    // The extension with the number, which the list carries.
    HUDExtension* Find(const std::string& number);

    // Only for a number Find did not find.
    void Append(HUDExtension extension);

    // Whether the list carried the number of the extension at that place (when it was there
    // before the list).
    bool Listed(size_t place) const { return listed_[first_[place]]; }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;

    // The slot of the number: where it is, or the empty one where it would go.
    size_t Slot(std::string_view number) const;

    // Enters the extension at that place unless one with its number is in: the place of the
    // first with its number.
    size_t Place(size_t place);

    // Room for that many extensions, at most half full.
    static size_t Capacity(size_t count);

    std::vector<HUDExtension>& list_;
    uint64_t& examined_;
    std::vector<uint32_t> slots_;
    size_t used_ = 0;
    // For each place, the place of the first extension with its number.
    std::vector<size_t> first_;
    std::vector<bool> listed_;
};
