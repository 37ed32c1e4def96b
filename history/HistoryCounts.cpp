/*
 * Counts each history table with one count(*) query, then lets the listed entries' number win
 * wherever it is larger, so unwritten entries still count.
 */
#include "history/HistoryCounts.h"

#include <algorithm>
#include <string>

#include "base/WriteLog.h"
#include "history/CHistoryManager.h"
#include "store/SQLiteStatement.h"
#include "store/StoreNames.h"

namespace {

size_t CountRows(SQLiteDatabase* db, int tableIndex) {
    if (db == nullptr) {
        return 0;
    }
    try {
        SQLiteStatement query(*db);
        query.Sql(std::string("SELECT count(*) FROM ") + GetTableName(tableIndex) + ";");
        // A query that yields no row also counts as 0.
        return query.FetchRow() ? static_cast<size_t>(query.GetColumnInt64(0)) : 0;
    } catch (const SQLiteException& e) {
        // A failed query counts as zero, which leaves the lists to decide.
        WriteLog("CountHistory: SQL exception. %s\n", e.what());
        return 0;
    }
}

}  // namespace

HistoryCounts CountHistory(SQLiteDatabase* db, const CHistoryManager* history) {
    HistoryCounts counts;
    counts.calls = CountRows(db, kTableCalls);
    counts.messages = CountRows(db, kTableMessages);
    if (history != nullptr) {
        // For example, 40 rows but 42 listed entries gives 42.
        counts.calls = std::max(counts.calls, history->GetCalls().size());
        counts.messages = std::max(counts.messages, history->GetMessages().size());
    }
    return counts;
}
