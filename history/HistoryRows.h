#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "history/CallHistoryEntry.h"
#include "history/MessageHistoryEntry.h"

class SQLiteDatabase;
class SQLiteException;

// The rows of history.db's calls and messages tables: how a row is read into a record and how a
// record is written as a row, in one place for the GUI thread's saves and the writer's jobs alike.
// Each call runs on the thread that owns the connection given.
namespace HistoryRows {

// Another process holds the file: worth trying again in a while, unlike a damaged table.
bool IsLockFailure(const SQLiteException& failure);

// Tabs become four blanks, except a tab right before a line break, which stays.
std::string FixBodyTabs(std::string body);

// Reads the newest rows (at most limit, newest first), each straight into the entry that keeps
// it; keep answers whether a row is one to list. False when another process held the file:
// nothing read is kept, and the table is read again later, whole. Of a damaged table what was
// read stays.
bool ReadCalls(SQLiteDatabase& db, int limit,
               const std::function<bool(const CallHistoryRecord&)>& keep,
               std::vector<std::unique_ptr<CallHistoryEntry>>& read);
bool ReadMessages(SQLiteDatabase& db, int limit,
                  const std::function<bool(const MessageRecord&)>& keep,
                  std::vector<std::unique_ptr<MessageHistoryEntry>>& read);

// Inserts the rows of the entries given (with rewrite, after emptying the table) in one
// transaction, in the order given; each row takes the id SQLite gives it. A row that fails waits
// for the next save unless the save is a rewrite (all or nothing) or SQLite has given up the
// transaction. False when nothing was committed; otherwise written names the entries written with
// their rows' ids, in order, and repeated the entries that were not written because the table
// holds their arrival already (a call record or a message the exchange sent again: the same
// exchange's id with the same content). failure takes SQLite's reason for the last row or
// transaction that failed.
bool InsertCalls(SQLiteDatabase& db, const std::vector<CallHistoryEntry*>& rows, bool rewrite,
                 std::vector<std::pair<CallHistoryEntry*, uint64_t>>& written,
                 std::vector<CallHistoryEntry*>& repeated, std::string& failure);
bool InsertMessages(SQLiteDatabase& db, const std::vector<MessageHistoryEntry*>& rows, bool rewrite,
                    std::vector<std::pair<MessageHistoryEntry*, uint64_t>>& written,
                    std::vector<MessageHistoryEntry*>& repeated, std::string& failure);

// The writer's side: copies handed over by the owner are inserted as above (db null: the file
// could not be opened), and each one written is named by its place among the copies with its
// row's id; repeatedAt takes the places of the repeats.
bool InsertCallCopies(SQLiteDatabase* db, std::vector<CallHistoryEntry>& copies,
                      std::vector<std::pair<size_t, uint64_t>>& writtenAt,
                      std::vector<size_t>& repeatedAt, std::string& failure);
bool InsertMessageCopies(SQLiteDatabase* db, std::vector<MessageHistoryEntry>& copies,
                         std::vector<std::pair<size_t, uint64_t>>& writtenAt,
                         std::vector<size_t>& repeatedAt, std::string& failure);

// Gives a history.db the columns that recognise an arrival sent again (the call's GUID, the
// exchange's number of a message) and their indexes, where an older version made it without
// them; its rows keep NULL there. Nothing is written to a file that has them. Throws the
// wrapper's failure, as the making of the tables does.
void AddArrivalKeys(SQLiteDatabase& db);

// Why a writer's job found no file (one it could not open), as the job's failure says it.
std::string NoFileFailure();

// The largest id of the table's rows; 0 for an empty table, and also without a table or when it
// cannot be read.
uint64_t LargestRowId(SQLiteDatabase* db, int tableIndex);

}  // namespace HistoryRows
