/*
 * Turns the numeric states of call records into the names the log writes, by indexing a fixed name
 * table with the value. Any value below zero or past the end of its table gives "Unknown".
 */
#include "calls/CallRecord.h"

#include <array>

namespace {

// The signed value is checked before the cast, so -1 cannot wrap to a huge index. For the ten leg
// states, 9 gives "Waiting" and 10 gives "Unknown".
template <size_t N>
const char* NameAt(const std::array<const char*, N>& names, int32_t value) {
    if (value < 0 || static_cast<size_t>(value) >= N) {
        return "Unknown";
    }
    return names[static_cast<size_t>(value)];
}

// Each table is indexed by the value it names, so its order must follow the enum or the constants
// in the header.
constexpr std::array<const char*, 10> kLegStateNames = {
    "Trying",   "Ringing", "Confirmed",   "Closed", "Joined",
    "Unjoined", "Error",   "Transfering", "None",   "Waiting"};
constexpr std::array<const char*, 2> kLegKindNames = {"Local", "Remote"};
constexpr std::array<const char*, 4> kTrStateNames = {"None", "Waiting", "In Progress", "Finished"};
constexpr std::array<const char*, 5> kHoldStateNames = {"None", "RequestOn", "RequestOff",
                                                        "AcceptOn", "AcceptOff"};
constexpr std::array<const char*, 5> kParkStateNames = {"None", "RequestOn", "RequestOff", "ParkOn",
                                                        "ParkOff"};

}  // namespace

const char* LegStateName(int32_t state) {
    return NameAt(kLegStateNames, state);
}
const char* LegStateName(LegState state) {
    return LegStateName(static_cast<int32_t>(state));
}
const char* LegKindName(LegKind kind) {
    return NameAt(kLegKindNames, static_cast<int32_t>(kind));
}
const char* TrStateName(int32_t state) {
    return NameAt(kTrStateNames, state);
}
const char* HoldStateName(int32_t state) {
    return NameAt(kHoldStateNames, state);
}
const char* ParkStateName(int32_t state) {
    return NameAt(kParkStateNames, state);
}
