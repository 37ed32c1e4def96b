/*
 * Reads and writes the rows of the key/value tables. Each Read function takes a row only when its
 * key matches and turns the value text into a string, flag, int or rectangle. The write side binds
 * a key and a value into a prepared insert. Numbers go through C-locale text in both directions,
 * and rectangles are stored as left, top, width and height but held as left, top, right and
 * bottom.
 */
#include "store/KeyValue.h"

#include <algorithm>
#include <climits>
#include <locale>
#include <sstream>

#include "base/StringUtils.h"
#include "store/SQLiteDatabase.h"
#include "store/StoreNames.h"

std::string IntToString(int value) {
    return std::to_string(value);
}

int StringToInt(const std::string& text) {
    std::istringstream stream(text);
    // The classic locale reads digits with no grouping or local signs, whatever the process locale
    // is; "12abc" gives 12 and "abc" leaves 0.
    stream.imbue(std::locale::classic());
    int value = 0;
    stream >> value;
    return value;
}

namespace {

// start + length without overflow: a stored value may hold any number.
int SaturatedSum(int start, int length) {
    // The sum is taken in long long and clamped: left 2147483000 with width 1000 gives INT_MAX,
    // not a negative right edge.
    const long long sum = static_cast<long long>(start) + length;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// True when the row's key is the reader's key.
bool KeyMatches(SQLiteStatement& statement, const char* keyColumn, int keyIndex,
                const std::string& defaultKey) {
    const std::string key = keyIndex == -1 ? defaultKey : std::string(GetKeyName(keyIndex));
    return statement.GetColumnString(keyColumn) == key;
}

}  // namespace

bool ReadStringValue(SQLiteStatement& statement, std::string& target, const char* keyColumn,
                     const char* valueColumn, int keyIndex, const std::string& defaultKey) {
    if (!KeyMatches(statement, keyColumn, keyIndex, defaultKey)) {
        return false;
    }
    // Cleared first so that a NULL value leaves an empty string rather than the previous setting.
    target.clear();
    if (!statement.IsColumnNull(valueColumn)) {
        target = statement.GetColumnString(valueColumn);
    }
    return true;
}

bool ReadBoolValue(SQLiteStatement& statement, int& target, const char* keyColumn,
                   const char* valueColumn, int keyIndex, const std::string& defaultKey) {
    if (!KeyMatches(statement, keyColumn, keyIndex, defaultKey)) {
        return false;
    }
    target = 0;
    if (!statement.IsColumnNull(valueColumn)) {
        target = statement.GetColumnString(valueColumn) == "1" ? 1 : 0;
    }
    return true;
}

bool ReadIntValue(SQLiteStatement& statement, int& target, const char* keyColumn,
                  const char* valueColumn, int keyIndex, const std::string& defaultKey) {
    if (!KeyMatches(statement, keyColumn, keyIndex, defaultKey)) {
        return false;
    }
    target = StringToInt(statement.GetColumnString(valueColumn));
    return true;
}

bool ReadRectValue(SQLiteStatement& statement, Rect& target, const char* keyColumn,
                   const char* valueColumn, int keyIndex, const std::string& defaultKey) {
    if (!KeyMatches(statement, keyColumn, keyIndex, defaultKey)) {
        return false;
    }
    std::string text = statement.GetColumnString(valueColumn);
    std::string piece;
    int count = 0;
    // Only the first four comma pieces count; "10,20,300,200" gives left 10, top 20, right 310 and
    // bottom 220.
    while (count < 4 && StringUtils::CutNextToken(text, piece, ',')) {
        int value = StringToInt(piece);
        switch (count) {
            case 0:
                target.left = value;
                break;
            case 1:
                target.top = value;
                break;
            case 2:
                // Right and bottom are built from the left and top read just before, because the
                // text holds widths and heights.
                target.right = SaturatedSum(target.left, value);
                break;
            case 3:
                target.bottom = SaturatedSum(target.top, value);
                break;
        }
        ++count;
    }
    return true;
}

void WriteKeyValue(SQLiteStatement& statement, const std::string& key, const std::string& value) {
    // Positions 1 and 2 are @key and @value in KeyValueInsertSql.
    statement.BindString(1, key);
    statement.BindString(2, value);
    statement.Execute();
    // Resetting lets the same prepared statement take the next pair.
    statement.Reset();
}

// rows is taken by value, so the sort below leaves the caller's vector unchanged.
bool TableHolds(SQLiteDatabase& db, int tableIndex, KeyValueRows rows) {
    KeyValueRows held;
    try {
        SQLiteStatement query(db);
        query.Sql(KeyValueSelectSql(tableIndex));
        while (query.FetchRow()) {
            held.emplace_back(query.GetColumnString(0), query.GetColumnString(1));
        }
    } catch (const SQLiteException&) {
        return false;
    }
    // Both sides are sorted so that order does not matter; a duplicate pair must appear equally
    // often on each side.
    std::sort(held.begin(), held.end());
    std::sort(rows.begin(), rows.end());
    return held == rows;
}

std::string FormatRect(const Rect& rect) {
    // Width and height are written, the inverse of what ReadRectValue reads.
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(rect.right - rect.left) + "," + std::to_string(rect.bottom - rect.top);
}

std::string KeyValueSelectSql(int tableIndex) {
    return std::string("SELECT key, value FROM ") + GetTableName(tableIndex) + ";";
}

std::string KeyValueInsertSql(int tableIndex) {
    return std::string("INSERT INTO ") + GetTableName(tableIndex) +
           " (key, value) VALUES (@key, @value);";
}

std::string DeleteAllSql(int tableIndex) {
    return std::string("DELETE FROM ") + GetTableName(tableIndex) + ";";
}
