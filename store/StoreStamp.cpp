/*
 * Decides whether an opened SQLite file belongs to the current profile, and marks it when it may.
 * ClaimStore first reads the file's application id. For a marked file it compares the profile id
 * kept in table storeidentity. For an unmarked file it lists the tables no store makes and, if
 * there are none, writes the mark with StampStore. When the caller has no profile id yet, it takes
 * the one the marked file names or a fresh one from NewProfileId.
 */
#include "store/StoreStamp.h"

#include <cstdio>
#include <random>
#include <set>

#include "platform/StringTable.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/SQLiteTransaction.h"
#include "store/StoreNames.h"

namespace {

constexpr const char* kIdentityTable = "storeidentity";

int32_t ApplicationId(SQLiteDatabase& db) {
    SQLiteStatement query(db);
    query.Sql("PRAGMA application_id;");
    // A file that was never marked reads 0 here, and ClaimStore treats 0 as unmarked.
    return query.FetchRow() ? query.GetColumnInt(0) : 0;
}

// The tables of the file that no store of the console makes, by name.
std::string ForeignTables(SQLiteDatabase& db) {
    // storeidentity counts as the console's own table, so a marked file whose id row is missing
    // can still be stamped again.
    std::set<std::string> own = {kIdentityTable};
    for (int i = 0; i < kTableNameCount; ++i) {
        own.insert(GetTableName(i));
    }
    SQLiteStatement query(db);
    // The '!' escapes the underscore, which LIKE would otherwise match as any character, so only
    // tables whose names begin with "sqlite_" are skipped.
    query.Sql(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite!_%' "
        "ESCAPE '!' ORDER BY name;");
    std::string foreign;
    while (query.FetchRow()) {
        const std::string name = query.GetColumnString(0);
        if (!own.contains(name)) {
            // Names come sorted and joined by commas: a store table plus tables notes and zeta
            // gives "notes, zeta".
            foreign += (foreign.empty() ? "" : ", ") + name;
        }
    }
    return foreign;
}

}  // namespace

std::string NewProfileId() {
    std::random_device source;
    std::string id;
    constexpr char kDigits[] = "0123456789abcdef";
    for (int word = 0; word < 4; ++word) {
        uint32_t bits = source();
        for (int digit = 0; digit < 8; ++digit) {
            // Digits are taken low nibble first, so a word 0x1234ABCD yields "dcba4321", and four
            // words make 32 hex digits.
            id += kDigits[bits & 0xF];
            bits >>= 4;
        }
    }
    return id;
}

std::string StampedProfileId(SQLiteDatabase& db) {
    if (ApplicationId(db) != kStoreApplicationId) {
        return std::string();
    }
    try {
        SQLiteStatement query(db);
        query.Sql(std::string("SELECT profile FROM ") + kIdentityTable + " LIMIT 1;");
        return query.FetchRow() ? query.GetColumnString(0) : std::string();
    } catch (const SQLiteException& e) {
        // A marked file without the table names no profile; any other failure is the file's.
        if ((e.Code() & 0xFF) != 1) {
            throw;
        }
    }
    // Reached only after a code 1 failure, where the file carries the application id but no table
    // that names a profile.
    return std::string();
}

void StampStore(SQLiteDatabase& db, const std::string& profileId) {
    SQLiteTransaction transaction(db);
    db.Execute("PRAGMA application_id = " + std::to_string(kStoreApplicationId) + ";");
    db.Execute(std::string("CREATE TABLE IF NOT EXISTS ") + kIdentityTable +
               " (profile TEXT NOT NULL);");
    // Clearing the table first keeps a single row, so the LIMIT 1 query in StampedProfileId reads
    // the id just written.
    db.Execute(std::string("DELETE FROM ") + kIdentityTable + ";");
    SQLiteStatement insert(db);
    insert.Sql(std::string("INSERT INTO ") + kIdentityTable + " (profile) VALUES (?);");
    insert.BindString(1, profileId);
    insert.ExecuteAndFree();
    transaction.Commit();
}

StoreClaim ClaimStore(SQLiteDatabase& db, std::string& profileId, std::string& why) {
    const int32_t application = ApplicationId(db);
    if (application == kStoreApplicationId) {
        const std::string stamped = StampedProfileId(db);
        // A marked file with no id row falls through to the foreign-table check and, if that
        // passes, is stamped again.
        if (!stamped.empty()) {
            if (profileId.empty()) {
                profileId = stamped;
            }
            if (stamped == profileId) {
                return StoreClaim::Own;
            }
            why = strings::Load(StringId::kOtherProfile);
            return StoreClaim::NotOwn;
        }
    } else if (application != 0) {
        char hex[16];
        // "0x%08X" takes 10 characters plus the terminator, so it fits in 16. A negative id prints
        // as its 32-bit pattern, for example -1 as 0xFFFFFFFF.
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(application));
        why = strings::Load(StringId::kForeignApplication, {hex});
        return StoreClaim::NotOwn;
    }
    const std::string foreign = ForeignTables(db);
    if (!foreign.empty()) {
        why = strings::Load(StringId::kForeignTables, {foreign});
        return StoreClaim::NotOwn;
    }
    if (profileId.empty()) {
        profileId = NewProfileId();
    }
    StampStore(db, profileId);
    return StoreClaim::Stamped;
}
