#pragma once

#include <cstdint>
#include <string>

#include "contacts/PhoneEntry.h"
#include "history/CHistoryManager.h"

// What the call-history list shows of a call: the row's colour, its type icon, the party it
// names and the number a double-click or a drag carries.

inline constexpr ColorRef kHistoryTextColour = 0x312107;  // RGB(7, 33, 49)
inline constexpr ColorRef kHistoryRedColour = 0x0000FF;   // RGB(255, 0, 0)

// The keys of the type icons and the pictures they are loaded from.
enum CallTypeIcon : int { kIconOutgoing = 2, kIconMissed = 3, kIconIncoming = 4 };
int CallTypeIconPicture(int iconKey);

// Red for calls that were not answered (types 1 and 5), else the dark text colour.
ColorRef CallRowColour(int callType);
// Outgoing for types 1 and 2, incoming for 4 and 5, missed for everything else.
int CallTypeIconKey(int callType);
// The callee for outgoing calls (types 1 and 2), otherwise the caller.
const HistoryParty& CallRowParty(const CallHistoryRecord& record);
// The callee's user part for a call the operator placed, otherwise the caller's.
std::string CallRowNumber(const CallHistoryRecord& record);

// The calls the list shows: the store's full list in the all-calls view, else its filtered list.
CHistoryManager::CallRefs CallRowsOf(const CHistoryManager& history);
