#pragma once

#include <cstddef>
#include <vector>

#include "callcontrol/CdrEvent.h"
#include "history/CallHistoryRecord.h"

class CHistoryManager;
class HudConfig;

// The call-history entry of a call detail record, or false when the record is not kept: a party
// is empty, the two parties are the same (ignoring case), the call was forwarded or transferred,
// or the operator's own phone is not exactly one of the two parties. The id is left for the
// history store; the parties' names have their character references decoded.
bool MakeCallHistoryRecord(const CdrEvent& cdr, const HudConfig& own, CallHistoryRecord& record);

// The history pane's part: the record's entry goes into the history with the next call id.
// False when the record is not kept.
bool AddCdrToHistory(const CdrEvent& cdr, const HudConfig& own, CHistoryManager& history);
// The calls among records the operator missed: how many, and the newest one's caller.
struct MissedCalls {
    size_t count = 0;
    HistoryParty newestCaller;
};

// The same for records that arrived together, taken into the history at once; how many are kept.
// missed, when given, learns the missed calls among those kept.
size_t AddCdrsToHistory(const std::vector<CdrEvent>& cdrs, const HudConfig& own,
                        CHistoryManager& history, MissedCalls* missed = nullptr);

// Clears the calls of one view (0 incoming, 1 outgoing, 2 missed, 6 all) from the history and
// its table; the store's view is the cleared one afterwards.
void ClearCallHistory(CHistoryManager& history, int view);
