/*
 * Keeps the window layout as key/value rows in config.db's settings table. SaveAppSettings builds
 * every row from the layout, writes nothing when the table already holds exactly those rows, and
 * otherwise replaces the table's contents in one transaction. The instance form uses the profile's
 * config.db; the static form uses a connection the caller passes in. LoadAppSettings matches each
 * stored row against the main window, watch window and pane keys, takes only values in range, and
 * then repairs pane flags that cannot hold together.
 */
#include <string>

#include "profile/WinProfile.h"
#include "store/KeyValue.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/SQLiteTransaction.h"
#include "store/StoreNames.h"
#include "store/WriteLog.h"

// The window layout's rows in table settings: one key per item, built from a stem and "Pos",
// "State", "On", "Active" or "Site".

namespace {

// Stem and suffix are joined with no separator, so save and load must build each key through this
// same function for them to match.
std::string Key(const char* stem, const char* suffix) {
    return std::string(stem) + suffix;
}

// A value of the row that is out of range is not taken: what the layout held stays, and the log
// says which row was refused.
void Refuse(SQLiteStatement& query) {
    WriteLog("LoadAppSettings: %s=%s is out of range and not used\n",
             query.GetColumnString("key").c_str(), query.GetColumnString("value").c_str());
}

// Returns true whenever the row's key is key, even when the value is refused, so the caller stops
// trying other keys for that row. The rect is read into a copy, so an out-of-range value never
// reaches target.
bool ReadStoredRect(SQLiteStatement& query, Rect& target, const std::string& key) {
    Rect read = target;
    if (!ReadRectValue(query, read, "key", "value", -1, key)) {
        return false;
    }
    if (WinLayout::IsStorableRect(read)) {
        target = read;
    } else {
        Refuse(query);
    }
    return true;
}

}  // namespace

bool WinProfile::SaveAppSettings() {
    SQLiteDatabase* db = GetConfigDb();
    if (db == nullptr) {
        return false;
    }
    return SaveAppSettings(*db, GetLayout());
}

// Fails only when the transaction or the inserts throw. A failed delete is logged, and the inserts
// still go on in the same transaction.
bool WinProfile::SaveAppSettings(SQLiteDatabase& connection, const WinLayout& layout) {
    SQLiteDatabase* db = &connection;
    KeyValueRows rows;
    const char* mainStem = GetKeyName(kKeyMainWnd);
    rows.emplace_back(Key(mainStem, "Pos"), FormatRect(layout.mainRect));
    rows.emplace_back(Key(mainStem, "State"), IntToString(layout.showState));
    rows.emplace_back(Key(GetKeyName(kKeyWatchWnd), "Pos"), FormatRect(layout.watchRect));
    for (int pane = 0; pane < WinLayout::kPaneCount; ++pane) {
        const char* stem = WinLayout::PaneStem(pane);
        const PaneLayout& p = layout.panes[pane];
        rows.emplace_back(Key(stem, "Pos"), FormatRect(p.rect));
        rows.emplace_back(Key(stem, "On"), p.on != 0 ? "1" : "0");
        rows.emplace_back(Key(stem, "Active"), p.active != 0 ? "1" : "0");
        rows.emplace_back(Key(stem, "Site"), IntToString(p.site));
    }
    // The layout as it was stored: an exit does not wait for the disk to take it again.
    if (TableHolds(*db, kTableSettings, rows)) {
        return true;
    }
    try {
        // One transaction: a failed save leaves the old rows, never an empty table.
        SQLiteTransaction transaction(*db);
        try {
            SQLiteStatement erase(*db);
            erase.SqlStatement(DeleteAllSql(kTableSettings));
        } catch (const SQLiteException& e) {
            WriteLog("SaveAppSettings: Delete all. %s", e.what());
        }
        SQLiteStatement insert(*db);
        insert.Sql(KeyValueInsertSql(kTableSettings));
        for (const auto& [key, value] : rows) {
            WriteKeyValue(insert, key, value);
        }
        insert.FreeQuery();
        transaction.Commit();
    } catch (const SQLiteException& e) {
        WriteLog("SaveAppSettings: Insert. %s", e.what());
        return false;
    }
    return true;
}

// Returns false without config.db or when reading throws; rows read before the throw have already
// changed the layout. Rows whose key matches nothing are skipped.
bool WinProfile::LoadAppSettings() {
    SQLiteDatabase* db = GetConfigDb();
    if (db == nullptr) {
        return false;
    }
    WinLayout& layout = GetLayout();
    int activeCount = 0;
    try {
        SQLiteStatement query(*db);
        query.Sql(std::string("SELECT * FROM ") + GetTableName(kTableSettings) + ";");
        const char* mainStem = GetKeyName(kKeyMainWnd);
        const std::string mainPos = Key(mainStem, "Pos");
        const std::string mainState = Key(mainStem, "State");
        const std::string watchPos = Key(GetKeyName(kKeyWatchWnd), "Pos");
        // The first key a row matches takes the row: continue for the window keys, break for a
        // pane key. Later panes are not tried.
        while (query.FetchRow()) {
            if (ReadStoredRect(query, layout.mainRect, mainPos) ||
                ReadIntValue(query, layout.showState, "key", "value", -1, mainState) ||
                ReadStoredRect(query, layout.watchRect, watchPos)) {
                continue;
            }
            for (int pane = 0; pane < WinLayout::kPaneCount; ++pane) {
                const char* stem = WinLayout::PaneStem(pane);
                PaneLayout& p = layout.panes[pane];
                if (ReadStoredRect(query, p.rect, Key(stem, "Pos"))) {
                    break;
                }
                if (ReadBoolValue(query, p.active, "key", "value", -1, Key(stem, "Active"))) {
                    // Counts only rows that set a pane active. Panes already active in the layout
                    // without a stored row are not counted.
                    activeCount += p.active == 1 ? 1 : 0;
                    break;
                }
                if (ReadBoolValue(query, p.on, "key", "value", -1, Key(stem, "On"))) {
                    break;
                }
                // Read into a local, so an out-of-range site leaves the pane's site unchanged.
                int site = 0;
                if (ReadIntValue(query, site, "key", "value", -1, Key(stem, "Site"))) {
                    if (WinLayout::IsStorableSite(site)) {
                        p.site = site;
                    } else {
                        Refuse(query);
                    }
                    break;
                }
            }
        }
        query.FreeQuery();
    } catch (const SQLiteException& e) {
        WriteLog("Can't read profile: %s\n", e.what());
        return false;
    }
    // The speed-dial and directory panes never open together.
    if (layout.IsPaneOn(WinLayout::kLdapPane)) {
        layout.SetPaneOn(WinLayout::kSpeedDialPane, 0);
    }
    // Two or more active rows leave only the first pane that is on active. For example, with panes
    // 0 and 2 stored active and only pane 1 on, pane 1 ends active. When no pane is on, none stays
    // active.
    if (activeCount >= 2) {
        for (auto& pane : layout.panes) {
            pane.active = 0;
        }
        for (auto& pane : layout.panes) {
            if (pane.on != 0) {
                pane.active = 1;
                break;
            }
        }
    }
    return true;
}
