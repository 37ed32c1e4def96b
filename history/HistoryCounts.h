#pragma once

#include <cstddef>

class CHistoryManager;
class SQLiteDatabase;

// How many calls and messages the profile's history holds, whatever its lists show: the lists
// hold only the newest rows of one filter. What a deletion of the whole history would take.
struct HistoryCounts {
    size_t calls = 0;
    size_t messages = 0;
};

// The rows of history.db (db, none while it is not open), or the listed entries of history where
// there are more of them (history.db not open, entries not yet stored). GUI thread.
HistoryCounts CountHistory(SQLiteDatabase* db, const CHistoryManager* history);
