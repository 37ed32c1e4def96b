/*
 * Keeps the watch list's table in step with the list in memory: a save deletes every row and
 * inserts the entries in list order inside one transaction, and a load reads the rows back in
 * rowid order. A name the operator gave is stored with the [SetByUser] marker appended, which the
 * load strips again; pictures are JPEG bytes in a BLOB column, read row by row. Updates of one
 * name or one picture change only that row, and when the row is missing they set watchListChanged
 * so the next full save writes it. Swapping two entries rewrites both rows and both pictures in
 * one transaction.
 */
#include <sqlite3.h>

#include "base/WriteLog.h"
#include "profile/WinConfig.h"
#include "store/KeyValue.h"
#include "store/SQLiteBlob.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/SQLiteTransaction.h"
#include "store/StoreNames.h"

// The watch list in table watchcfg: one row per watched extension in display order, with the
// card's name ("[SetByUser]" marks a name the operator gave) and the card's picture as JPEG.

namespace {

constexpr const char kSetByUser[] = "[SetByUser]";
// sizeof counts the terminating NUL, hence the minus one: the marker's 11 characters.
constexpr size_t kSetByUserLength = sizeof kSetByUser - 1;
// The key a row carries for the moment two rows trade places.
constexpr const char kSwapPlaceholder[] = "ToBeChanged";

// Builds SQL around the watch table's name as before + name + after, e.g. Watch("DELETE FROM ",
// ";").
std::string Watch(const char* before, const char* after = "") {
    return std::string(before) + GetTableName(kTableWatchCfg) + after;
}

// A name not set by the operator is stored empty, which the load reads as not user-set; "Desk" set
// by the user is stored as "Desk[SetByUser]".
std::string StoredName(const WatchExtension& entry) {
    return entry.userNameSet ? entry.userDisplayName + kSetByUser : std::string();
}

// A row that breaks a constraint (two entries of one extension) is skipped as the rewrite goes
// on; any other failure ends the rewrite.
bool IsRowConstraint(const SQLiteException& e) {
    return (e.Code() & 0xFF) == SQLITE_CONSTRAINT;
}

// True when the table has a row of the extension.
bool HasRow(SQLiteDatabase& db, const std::string& extension) {
    SQLiteStatement query(db);
    query.Sql(Watch("SELECT extension, name, type FROM ", " WHERE extension=@extension;"));
    query.BindString(1, extension);
    return query.FetchRow();
}

}  // namespace

bool WinConfig::PictureBytes(const WatchExtension& entry, std::vector<uint8_t>& bytes,
                             std::string& error) {
    // Cleared first so no bytes of another entry remain. False with error empty means no picture
    // or an invalid one; false with error set means JPEG encoding failed.
    bytes.clear();
    if (!entry.picture || !entry.picture->IsValid()) {
        return false;
    }
    return entry.picture->EncodeJpeg(bytes, error);
}

void WinConfig::WriteWatchTable(SQLiteDatabase& db) {
    const HudConfig& hud = *hud_;
    // The delete and every insert share one transaction, committed only after the last entry.
    SQLiteTransaction transaction(db);
    try {
        db.Execute(Watch("DELETE FROM ", ";"));
    } catch (const SQLiteException& e) {
        // Inserting over rows that are still there would mix two lists: a failed delete ends the
        // rewrite, and the old list stays.
        WriteLog("SaveWatchExtensionSettings:  DeleteAll SQL exception. %s\n", e.what());
        throw;
    }
    if (!hud.watchExtensions.empty()) {
        SQLiteStatement insert(db);
        insert.Sql(Watch("INSERT INTO ",
                         " (extension, name, type, picture) VALUES (@extension, @name, "
                         "@type, @picture);"));
        for (const WatchExtension& entry : hud.watchExtensions) {
            std::vector<uint8_t> picture;
            std::string error;
            // Only an encoding failure is logged; an entry with no picture still gets its row.
            const bool hasBytes = PictureBytes(entry, picture, error);
            if (!hasBytes && !error.empty()) {
                WriteLog("SaveWatchExtensionSettings. Picture save failed: Ext %s. %s\n",
                         entry.extension.c_str(), error.c_str());
            }
            try {
                insert.BindString(1, entry.extension);
                insert.BindString(2, StoredName(entry));
                insert.BindInt(3, entry.type);
                // Without bytes a null pointer with size 0 is bound; the load sets no picture for
                // such a row.
                insert.BindBlob(4, hasBytes ? picture.data() : nullptr,
                                static_cast<int>(picture.size()));
                insert.Execute();
                insert.Reset();
            } catch (const SQLiteException& e) {
                // Every failed row is logged before deciding; a rethrow ends the rewrite before
                // the commit is reached.
                WriteLog("SaveWatchExtensionSettings:  SQL exception. %s\n", e.what());
                if (!IsRowConstraint(e)) {
                    throw;
                }
                // Reset so the statement can take the next entry; of two entries of one extension
                // the first inserted is the one kept.
                insert.Reset();
            }
        }
    }
    transaction.Commit();
}

bool WinConfig::SaveWatchExtensionSettings() {
    SQLiteDatabase* db = ConfigDb();
    if (db == nullptr) {
        return false;
    }
    // Nothing changed counts as success.
    if (hud_->watchListChanged == 0) {
        return true;
    }
    try {
        WriteWatchTable(*db);
        // Cleared only when the whole rewrite returned without an exception.
        hud_->watchListChanged = 0;
        return true;
    } catch (const SQLiteException& e) {
        // The old rows stay and the flag stays set, so the next save writes the list again.
        WriteLog("SaveWatchExtensionSettings:  SQL exception. %s\n", e.what());
        return false;
    }
}

void WinConfig::LoadWatchExtensionsSettings() {
    SQLiteDatabase* db = ConfigDb();
    if (db == nullptr) {
        return;
    }
    HudConfig& hud = *hud_;
    try {
        SQLiteStatement query(*db);
        // Each row's picture is read from that row itself, whatever its rowid.
        query.Sql(Watch("SELECT rowid AS row_id, extension, name, type FROM ", " ORDER BY rowid;"));
        while (query.FetchRow()) {
            WatchExtension entry;
            entry.extension = query.GetColumnString("extension");
            std::string name = query.GetColumnString("name");
            // rfind finds the last marker: "Desk[SetByUser]" gives "Desk" marked user-set, a
            // non-empty name without the marker also counts as user-set, and an empty one does
            // not.
            size_t marker = name.rfind(kSetByUser);
            if (marker != std::string::npos) {
                name.erase(marker, kSetByUserLength);
                entry.userNameSet = 1;
            } else {
                entry.userNameSet = name.empty() ? 0 : 1;
            }
            entry.userDisplayName = name;
            entry.type = query.GetColumnInt("type");
            // The entry is pushed before its picture is read, so a row whose picture fails still
            // appears; the picture then goes onto back(), the entry in the list. Rows are appended
            // to whatever the list already holds.
            hud.watchExtensions.push_back(entry);

            try {
                // The BLOB is opened on the row through the rowid fetched with it.
                SQLiteBlob blob(*db, "main", GetTableName(kTableWatchCfg), "picture",
                                query.GetColumnInt64("row_id"), 0);
                const int size = blob.GetBlobSize();
                // An empty BLOB gives size 0 and sets no picture.
                if (size > 0) {
                    std::vector<uint8_t> bytes(static_cast<size_t>(size));
                    blob.ReadBlob(bytes.data(), size, 0);
                    hud.watchExtensions.back().SetPictureFromMemory(bytes.data(), bytes.size(),
                                                                    Picture::Format::Jpeg);
                }
            } catch (const SQLiteException&) {
                // A row without a picture (NULL) cannot be opened as a BLOB.
            }
        }
    } catch (const SQLiteException& e) {
        // A failure mid-query keeps the entries already appended.
        WriteLog("LoadWatchExtensionsSettings: SQL exception. %s\n", e.what());
    }
}

bool WinConfig::UpdateWatchExtName(const std::string& extension, const std::string& name,
                                   int restore) {
    SQLiteDatabase* db = ConfigDb();
    if (db == nullptr) {
        WriteLog("UpdateWatchExtName: SQL exception. %s\n", "config.db is not open");
        return false;
    }
    try {
        // Without a row the update below matches nothing; the flag has the next full save write
        // the whole list, and false tells the caller the name is not stored yet.
        const bool hasRow = HasRow(*db, extension);
        if (!hasRow) {
            hud_->watchListChanged = 1;
        }
        SQLiteStatement update(*db);
        update.Sql(Watch("UPDATE ", " SET name=@name WHERE extension=@extension"));
        // restore stores an empty name, read later as no name set by the user; otherwise the
        // marker goes after the name.
        update.BindString(1, restore ? std::string() : name + kSetByUser);
        update.BindString(2, extension);
        update.ExecuteAndFree();
        return hasRow;
    } catch (const SQLiteException& e) {
        WriteLog("UpdateWatchExtName: SQL exception. %s\n", e.what());
        return false;
    }
}

bool WinConfig::WritePicture(SQLiteDatabase& db, const WatchExtension& entry) {
    // Without a row of the extension the flag is set and false returned, the table untouched. With
    // a row it returns true even when the picture was invalid or failed to encode, and then no
    // bytes replace the old picture.
    if (!HasRow(db, entry.extension)) {
        hud_->watchListChanged = 1;
        return false;
    }
    std::vector<uint8_t> picture;
    std::string error;
    const bool hasBytes = PictureBytes(entry, picture, error);
    if (!hasBytes) {
        if (!error.empty()) {
            WriteLog("UpdateWatchExtPicture. Error saving picture. %s\n", error.c_str());
        } else {
            WriteLog("UpdateWatchExtPicture. Invalid picture. Ext=%s\n", entry.extension.c_str());
        }
    }
    SQLiteStatement update(db);
    update.Sql(Watch("UPDATE ", " SET picture=@picture WHERE extension=@extension;"));
    update.BindBlob(1, hasBytes ? picture.data() : nullptr, static_cast<int>(picture.size()));
    update.BindString(2, entry.extension);
    update.ExecuteAndFree();
    return true;
}

bool WinConfig::UpdateWatchExtPicture(const std::string& extension) {
    SQLiteDatabase* db = ConfigDb();
    if (db == nullptr) {
        return false;
    }
    // The entry is looked up in the list in memory; an extension missing there is logged and
    // nothing is written.
    const WatchExtension* entry = hud_->FindWatchExtension(extension);
    if (entry == nullptr) {
        WriteLog("Error on UpdateWatchExtPicture: Extension %s does not found\n",
                 extension.c_str());
        return false;
    }
    try {
        // SQL failures inside WritePicture are caught here, logged and turned into false.
        return WritePicture(*db, *entry);
    } catch (const SQLiteException& e) {
        WriteLog("UpdateWatchExtPicture: SQL exception. %s\n", e.what());
        return false;
    }
}

bool WinConfig::SaveSwappedExtensions(const std::string& a, const std::string& b) {
    SQLiteDatabase* db = ConfigDb();
    HudConfig& hud = *hud_;
    // A missing store, an empty extension or an empty list gives false with nothing written.
    if (db == nullptr || a.empty() || b.empty() || hud.watchExtensions.empty()) {
        return false;
    }
    const WatchExtension* entryA = hud.FindWatchExtension(a);
    const WatchExtension* entryB = hud.FindWatchExtension(b);
    if (entryA == nullptr || entryB == nullptr) {
        return false;
    }
    // Only a name the operator set is carried over, and it is stored without the marker; the load
    // still counts a non-empty name as user-set.
    const std::string nameA = entryA->userNameSet ? entryA->userDisplayName : std::string();
    const std::string nameB = entryB->userNameSet ? entryB->userDisplayName : std::string();
    try {
        // Every value is bound, and the rows and their pictures commit together: a name with a
        // quote or an extension such as "0101" is stored as it is, and a failure or a crash
        // never leaves one card showing the other's picture.
        SQLiteTransaction transaction(*db);
        SQLiteStatement update(*db);
        // extension is the primary key, so the rows cannot take each other's key directly: b's row
        // moves to the placeholder key with A's name and type, a's row takes key b with B's name
        // and type, then the placeholder row takes key a. With rows r1=(a) and r2=(b), the end is
        // r1=(b, B's data) and r2=(a, A's data); each keeps its rowid, so the load shows the two
        // in swapped places.
        update.Sql(Watch("UPDATE ",
                         " SET extension=@placeholder, name=@name, type=@type WHERE "
                         "extension=@extension;"));
        update.BindString("@placeholder", kSwapPlaceholder);
        update.BindString("@name", nameA);
        update.BindInt("@type", entryA->type);
        update.BindString("@extension", b);
        update.ExecuteAndFree();

        update.Sql(Watch("UPDATE ",
                         " SET extension=@newextension, name=@name, type=@type WHERE "
                         "extension=@extension;"));
        update.BindString("@newextension", b);
        update.BindString("@name", nameB);
        update.BindInt("@type", entryB->type);
        update.BindString("@extension", a);
        update.ExecuteAndFree();

        update.Sql(Watch("UPDATE ", " SET extension=@extension WHERE extension=@placeholder;"));
        update.BindString("@extension", a);
        update.BindString("@placeholder", kSwapPlaceholder);
        update.ExecuteAndFree();

        // Pictures are written by extension once the keys settle; the commit happens either way,
        // and true comes back only when both rows were found.
        const bool pictureB = WritePicture(*db, *entryB);
        const bool pictureA = WritePicture(*db, *entryA);
        transaction.Commit();
        return pictureB && pictureA;
    } catch (const SQLiteException& e) {
        WriteLog("SaveSwappedExtensions: SQL exception. %s\n", e.what());
        return false;
    }
}
