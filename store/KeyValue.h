#pragma once

#include <string>
#include <utility>
#include <vector>

#include "store/Rect.h"
#include "store/SQLiteStatement.h"

class SQLiteDatabase;

// The rows of the key/value tables (hudcfg, ldapcfg, generalcfg, settings, historycfg).
// A query offers each row to one reader per setting until one takes it; a reader takes the row
// when the key column equals its key exactly (case-sensitive). The key is GetKeyName(keyIndex),
// or defaultKey when keyIndex is -1.

// Decimal text of value.
std::string IntToString(int value);
// The int at the start of text, as stream extraction in the C locale reads it; 0 when none.
int StringToInt(const std::string& text);

// Text reader: empty for a NULL value.
bool ReadStringValue(SQLiteStatement& statement, std::string& target, const char* keyColumn,
                     const char* valueColumn, int keyIndex, const std::string& defaultKey = {});
// Flag reader: 1 exactly when the value is "1"; 0 for NULL.
bool ReadBoolValue(SQLiteStatement& statement, int& target, const char* keyColumn,
                   const char* valueColumn, int keyIndex, const std::string& defaultKey = {});
// Integer reader: StringToInt of the value; 0 for NULL.
bool ReadIntValue(SQLiteStatement& statement, int& target, const char* keyColumn,
                  const char* valueColumn, int keyIndex, const std::string& defaultKey = {});
// Rectangle reader: "left,top,width,height"; missing pieces leave their fields as they were.
bool ReadRectValue(SQLiteStatement& statement, Rect& target, const char* keyColumn,
                   const char* valueColumn, int keyIndex, const std::string& defaultKey = {});

// On a statement prepared with the key/value insert: binds key and value, steps once, resets.
void WriteKeyValue(SQLiteStatement& statement, const std::string& key, const std::string& value);

// Whether the table holds exactly these key/value rows, in any order: a save that would only write
// them again is left out, for each commit waits for the disk to take it. False when the table
// cannot be read.
using KeyValueRows = std::vector<std::pair<std::string, std::string>>;
bool TableHolds(SQLiteDatabase& db, int tableIndex, KeyValueRows rows);

// "left,top,width,height".
std::string FormatRect(const Rect& rect);

// The key/value texts with the table name filled in.
std::string KeyValueSelectSql(int tableIndex);
std::string KeyValueInsertSql(int tableIndex);
std::string DeleteAllSql(int tableIndex);
