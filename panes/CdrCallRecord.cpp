/*
 * Turns the exchange's call detail records into call history rows and stores them.
 * MakeCallHistoryRecord rejects a record whose From or To is blank or whose two ends are the same,
 * a forwarded or transferred leg, and one where the operator's queue phone or user is on both
 * sides or on neither. For any other record it fills the row and picks its direction and type.
 * AddCdrsToHistory builds the rows for a batch and stores them in one AddCalls call. It counts the
 * ids that come back nonzero, and tallies the type-3 rows among them as missed calls.
 */
#include "panes/CdrCallRecord.h"

#include <string_view>

#include "base/StringUtils.h"
#include "callcontrol/DecodeHtmlEntities.h"
#include "history/CHistoryManager.h"
#include "profile/HudConfig.h"

namespace {

bool IsOwnParty(const HistoryParty& party, const HudConfig& own) {
    return StringUtils::EqualsIgnoringCase(party.address, own.queueSipPhone) ||
           StringUtils::EqualsIgnoringCase(party.address, own.queueSipUser);
}

}  // namespace

bool MakeCallHistoryRecord(const CdrEvent& cdr, const HudConfig& own, CallHistoryRecord& record) {
    const std::string from(StringUtils::Trimmed(cdr.From, " \t\r\n"));
    const std::string to(StringUtils::Trimmed(cdr.To, " \t\r\n"));
    // Trimming comes first and case is ignored, so From " SIP:100 " and To "sip:100" count as one
    // party and are dropped.
    if (from.empty() || to.empty() || StringUtils::EqualsIgnoringCase(from, to)) {
        return false;
    }
    if (cdr.Details == "call forwarded" || cdr.Details == "call transferred") {
        return false;
    }
    record = CallHistoryRecord{};
    record.unsaved = 1;
    record.startTime = static_cast<int64_t>(cdr.StartTime);
    record.duration = cdr.Duration;
    record.callee.storedText = to;
    record.caller.storedText = from;
    record.callee.Parse(&DecodeHtmlEntities);
    record.caller.Parse(&DecodeHtmlEntities);
    record.callGuid = cdr.CallGUID;
    if (IsOwnParty(record.caller, own) == IsOwnParty(record.callee, own)) {
        return false;
    }
    // Unlike the checks above, this compares the untrimmed From with the operator's full name,
    // exactly and with case. A match gives 1, which the switch treats as outgoing.
    record.direction = cdr.From == own.ownFullName ? 1 : 0;
    const bool outgoing = record.direction != 0;
    // Kind 1 gives type 2 when outgoing; when incoming it gives 5 if Details reads "Started VMS",
    // else 4. Kind 2 gives 3 whatever the direction. Any other kind gives 1 when outgoing and 2
    // when incoming.
    switch (cdr.kind) {
        case 1:
            if (outgoing) {
                record.callType = 2;
            } else {
                record.callType = cdr.Details == "Started VMS" ? 5 : 4;
            }
            break;
        case 2:
            record.callType = 3;
            break;
        default:
            record.callType = outgoing ? 1 : 2;
            break;
    }
    return true;
}

bool AddCdrToHistory(const CdrEvent& cdr, const HudConfig& own, CHistoryManager& history) {
    return AddCdrsToHistory({cdr}, own, history) == 1;
}

size_t AddCdrsToHistory(const std::vector<CdrEvent>& cdrs, const HudConfig& own,
                        CHistoryManager& history, MissedCalls* missed) {
    std::vector<CallHistoryRecord> records;
    records.reserve(cdrs.size());
    for (const CdrEvent& cdr : cdrs) {
        CallHistoryRecord record;
        if (MakeCallHistoryRecord(cdr, own, record)) {
            // No id proposed: each takes the next call id as the store gives it.
            record.id = 0;
            records.push_back(std::move(record));
        }
    }
    if (records.empty()) {
        return 0;
    }
    const std::vector<int64_t> ids = history.AddCalls(records);
    // A record the exchange sent again is neither listed nor told again.
    size_t added = 0;
    // The ids follow records, not cdrs, because rejected events were never pushed, so records[i]
    // is the row that ids[i] answers.
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == 0) {
            continue;
        }
        ++added;
        if (missed != nullptr && records[i].callType == 3) {
            ++missed->count;
            missed->newestCaller = records[i].caller;
        }
    }
    return added;
}

void ClearCallHistory(CHistoryManager& history, int view) {
    history.SetCallFilter(view);
    history.ClearCalls(1);
}
