/*
 * Adds up the waiting counts of the type-0 entries, in 64 bits, clamped to the int range.
 */
#include "messages/subscription/MwiInfo.h"

#include <algorithm>
#include <limits>

int32_t WaitingMessages(const std::vector<MwiInfo>& list, MwiCounts which) {
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    const auto stated = [](int32_t count) { return static_cast<int64_t>(std::max(count, 0)); };
    int64_t sum = 0;
    for (const MwiInfo& info : list) {
        if (info.type != 0) {
            continue;
        }
        // For example, newMsg 3 and newUrgentMsg -1 add 3. With a running sum of 2147483640,
        // adding 20 clamps to 2147483647.
        int64_t entry = stated(info.newMsg) + stated(info.newUrgentMsg);
        if (which == MwiCounts::All) {
            entry += stated(info.oldMsg) + stated(info.oldUrgentMsg);
        }
        // The sum never passes the largest int, so one more entry never passes 64 bits.
        sum = std::min(sum + entry, kLargest);
    }
    return static_cast<int32_t>(sum);
}
