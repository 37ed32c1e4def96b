#pragma once

#include <cstdint>
#include <string>

class SQLiteDatabase;

// The mark by which a profile knows its own stores. SQLite's application id says that the file is
// one of the console's stores, and table storeidentity holds the id of the profile it belongs to:
// an id made once for the profile and kept in its config.db, so that a store of another profile
// put in the folder (copied or renamed there) is told from the profile's own.

// "Hlyx": the application id of the console's stores.
inline constexpr int32_t kStoreApplicationId = 0x486C7978;

// A new profile id: 128 random bits as hex text.
std::string NewProfileId();

// The profile id a store's mark names; empty for a file without the mark.
std::string StampedProfileId(SQLiteDatabase& db);

// Marks the store as the profile's (in one transaction). Throws SQLiteException.
void StampStore(SQLiteDatabase& db, const std::string& profileId);

enum class StoreClaim {
    Own,      // it bears the profile's mark
    Stamped,  // it bore no mark and held nothing but the console's tables: it bears it now
    NotOwn,   // another profile's store, or another program's database
};

// The profile's claim on a store it just opened. A file with the mark must name profileId; with
// an empty profileId, the id it names becomes the profile's. A file without the mark that holds
// only tables the console makes (a store of an earlier version, a new empty file) is stamped as
// the profile's (with an empty profileId, a new id is made first). Anything else is not the
// profile's, and why says what it is, in the operator's words. Throws SQLiteException when the
// file cannot be read or marked (a lock, no room).
StoreClaim ClaimStore(SQLiteDatabase& db, std::string& profileId, std::string& why);
