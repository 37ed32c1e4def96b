/*
 * Saves and loads three groups of console settings: routing rules as rows of the routing table,
 * presence statuses read once from a sectioned file that is then deleted, and directory settings
 * as key/value rows with the password sealed through the profile. Each save deletes every row of
 * its table and writes the record again inside one transaction, committed only after the last row.
 * The routing save returns false when its change flag is clear, while the directory save returns
 * true and clears its flag only after a commit. Loading the directory settings rewrites the table
 * once when a password was found stored in the clear and the profile can seal it.
 */
#include <sqlite3.h>

#include "base/FileUtility.h"
#include "base/MultiSectionQvinistore.h"
#include "base/StringUtils.h"
#include "base/WriteLog.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "store/KeyValue.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/SQLiteTransaction.h"
#include "store/StoreNames.h"

// Routing rules (table routingcfg), presence statuses (the exchange's file) and directory
// settings (table ldapcfg).

void WinConfig::WriteRoutingTable(SQLiteDatabase& db) {
    // Every rule row is deleted and the current rules inserted in one transaction, so the table
    // ends up holding the list in memory minus any row SQLite refused.
    const std::string table = GetTableName(kTableRoutingCfg);
    SQLiteTransaction transaction(db);
    db.Execute("DELETE FROM " + table + ";");
    if (!routing_->rules.empty()) {
        SQLiteStatement insert(db);
        insert.Sql("INSERT INTO " + table +
                   " (id, pattern, discard, prefix, suffix, description) VALUES (@id, "
                   "@pattern, @discard, @prefix, @suffix, @description);");
        for (const RoutingRule& rule : routing_->rules) {
            try {
                // The id is bound as NULL so the AUTOINCREMENT primary key takes the next id;
                // rules get new ids at each rewrite.
                insert.BindNull(1);
                insert.BindString(2, rule.pattern);
                insert.BindInt(3, rule.discard);
                insert.BindString(4, rule.prefix);
                insert.BindString(5, rule.suffix);
                insert.BindString(6, rule.description);
                insert.Execute();
                // Reset readies the same prepared statement for the next rule; all six values are
                // bound again each time.
                insert.Reset();
            } catch (const SQLiteException& e) {
                // A rule the table refuses is left out; anything worse ends the rewrite.
                if ((e.Code() & 0xFF) != SQLITE_CONSTRAINT) {
                    throw;
                }
                // Reset after the failed step so the statement can run for the next rule.
                insert.Reset();
            }
        }
    }
    // Reached even when every rule was refused, which leaves the table empty.
    transaction.Commit();
}

bool WinConfig::SaveRoutingSettings() {
    SQLiteDatabase* db = ConfigDb();
    // False both when no store is open and when nothing changed, so false alone does not mean a
    // write failed.
    if (db == nullptr || routing_->changed == 0) {
        return false;
    }
    try {
        WriteRoutingTable(*db);
    } catch (const SQLiteException& e) {
        WriteLog("SaveRoutingSettings: SQL exception. %s\n", e.what());
        return false;
    }
    // The change flag stays set: the connection settings' save stores Route_Enable and clears it.
    return true;
}

bool WinConfig::LoadRoutingSettings() {
    SQLiteDatabase* db = ConfigDb();
    if (db == nullptr) {
        return false;
    }
    // The list is emptied before the query runs, so a failed query leaves only what was read
    // before it.
    routing_->rules.clear();
    try {
        SQLiteStatement query(*db);
        // The id column is fetched but not kept in the rule; the next save assigns fresh ids.
        query.Sql(std::string("SELECT * FROM ") + GetTableName(kTableRoutingCfg) + ";");
        while (query.FetchRow()) {
            RoutingRule rule;
            rule.pattern = query.GetColumnString("pattern");
            rule.discard = query.GetColumnInt("discard");
            rule.prefix = query.GetColumnString("prefix");
            rule.suffix = query.GetColumnString("suffix");
            rule.description = query.GetColumnString("description");
            routing_->rules.push_back(std::move(rule));
        }
    } catch (const SQLiteException&) {
        // The rules read so far stay.
    }
    // True whenever the store is open, even when the query failed part-way.
    return true;
}

bool WinConfig::LoadPresenceStatuses() {
    // Cleared before any check, so a missing profile or file leaves no statuses and returns false.
    presence_->statuses.clear();
    if (profile_ == nullptr) {
        return false;
    }
    const std::string path = profile_->GetPresenceFilePath();
    if (!FileUtility::IsFileExist(path)) {
        return false;
    }
    try {
        MultiSectionQvinistore store(path, false, false, false);
        while (store.GotoNextSection()) {
            PresenceStatus status;
            status.id = StringToInt(store.GetSectionEntry("secion_id"));
            status.status = store.GetSectionEntry("status");
            status.aliases = store.GetSectionEntry("aliases");
            // A section whose status is empty is skipped whatever its id.
            if (!status.status.empty()) {
                presence_->statuses.push_back(std::move(status));
            }
        }
        // The file is deleted after it has been read, so it is taken once; a later load finds no
        // file and returns false with an empty list.
        if (FileUtility::RemoveDirOrFile(path) != 0) {
            WriteLog("LoadPresenceStatuses: cannot delete %s\n", path.c_str());
        }
    } catch (const std::exception&) {
        // What was read stays; the file may stay on disk.
    }
    return true;
}

bool WinConfig::WriteLdapTable(SQLiteDatabase& db) {
    const LdapConfig& ldap = *ldap_;
    std::string sealedPassword;
    // Sealing comes first: if it fails nothing is deleted or written and the caller gets false, so
    // the stored settings stay. An empty password seals to an empty string and succeeds.
    if (!profile_->SealSecret(ldap.password, kLdapPasswordContext, sealedPassword)) {
        return false;
    }
    SQLiteTransaction transaction(db);
    // Every key is deleted and written again in one transaction, so no key left from an earlier
    // record survives.
    db.Execute(DeleteAllSql(kTableLdapCfg));
    SQLiteStatement insert(db);
    insert.Sql(KeyValueInsertSql(kTableLdapCfg));
    WriteKeyValue(insert, GetKeyName(kKeyLdapServerAddress), ldap.serverAddress);
    // Numbers are stored as decimal text and the secure flag as "1" or "0".
    WriteKeyValue(insert, GetKeyName(kKeyLdapServerPort), IntToString(ldap.serverPort));
    WriteKeyValue(insert, GetKeyName(kKeyLdapUsername), ldap.username);
    WriteKeyValue(insert, GetKeyName(kKeyLdapPassword), sealedPassword);
    WriteKeyValue(insert, GetKeyName(kKeyLdapVersion), IntToString(ldap.version));
    WriteKeyValue(insert, GetKeyName(kKeyLdapMaxHits), IntToString(ldap.maxHits));
    WriteKeyValue(insert, GetKeyName(kKeyLdapNameFilter), ldap.nameFilter);
    WriteKeyValue(insert, GetKeyName(kKeyLdapSecureConnection), ldap.secureConnection ? "1" : "0");
    WriteKeyValue(insert, GetKeyName(kKeyLdapNumberFilter), ldap.numberFilter);
    WriteKeyValue(insert, GetKeyName(kKeyLdapBase), ldap.base);
    // The attribute lists each go into one value; the load splits it again on spaces.
    WriteKeyValue(insert, GetKeyName(kKeyLdapNameAttribute),
                  LdapConfig::JoinAttributes(ldap.nameAttribute));
    WriteKeyValue(insert, GetKeyName(kKeyLdapNumberAttribute),
                  LdapConfig::JoinAttributes(ldap.numberAttribute));
    insert.FreeQuery();
    transaction.Commit();
    return true;
}

bool WinConfig::SaveLdapSettings() {
    SQLiteDatabase* db = ConfigDb();
    if (db == nullptr) {
        return false;
    }
    // Unchanged settings count as saved, unlike the routing save, which returns false.
    if (ldap_->changed == 0) {
        return true;
    }
    try {
        if (!WriteLdapTable(*db)) {
            WriteLog("SaveLdapSettings: not stored, the password cannot be sealed\n");
            return false;
        }
        // Cleared only after the commit; a false return or an exception leaves it set for the next
        // save.
        ldap_->changed = 0;
        return true;
    } catch (const SQLiteException& e) {
        WriteLog("SaveLdapSettings: SQL exception. %s\n", e.what());
        return false;
    }
}

namespace {

// Replaces the list with the space-separated tokens of text; CutNextToken consumes rest, which is
// a copy, so text stays as it is.
void SplitAttributes(const std::string& text, std::vector<std::string>& attributes) {
    attributes.clear();
    std::string rest = text;
    std::string token;
    while (StringUtils::CutNextToken(rest, token, ' ')) {
        attributes.push_back(token);
    }
}

}  // namespace

void WinConfig::LoadLdapSettings() {
    SQLiteDatabase* db = ConfigDb();
    if (db == nullptr) {
        return;
    }
    LdapConfig& ldap = *ldap_;
    // Set when any stored password was not in sealed form; it decides the rewrite after the loop.
    bool clearPassword = false;
    try {
        SQLiteStatement query(*db);
        query.Sql(KeyValueSelectSql(kTableLdapCfg));
        while (query.FetchRow()) {
            std::string text;
            // Each row carries one key; the Read*Value calls are tried in turn, a true return
            // means the row's value was taken, and continue moves to the next row.
            if (ReadStringValue(query, ldap.serverAddress, "key", "value", kKeyLdapServerAddress) ||
                ReadIntValue(query, ldap.serverPort, "key", "value", kKeyLdapServerPort) ||
                ReadIntValue(query, ldap.version, "key", "value", kKeyLdapVersion) ||
                ReadStringValue(query, ldap.username, "key", "value", kKeyLdapUsername)) {
                continue;
            }
            if (ReadStringValue(query, text, "key", "value", kKeyLdapPassword)) {
                bool wasClear = false;
                // The result is not checked: a password that cannot be opened leaves ldap.password
                // empty and the load goes on.
                profile_->OpenSecret(text, kLdapPasswordContext, ldap.password, wasClear);
                clearPassword = clearPassword || wasClear;
                continue;
            }
            if (ReadStringValue(query, ldap.base, "key", "value", kKeyLdapBase) ||
                ReadStringValue(query, ldap.nameFilter, "key", "value", kKeyLdapNameFilter) ||
                ReadStringValue(query, ldap.numberFilter, "key", "value", kKeyLdapNumberFilter) ||
                ReadBoolValue(query, ldap.secureConnection, "key", "value",
                              kKeyLdapSecureConnection)) {
                continue;
            }
            if (ReadIntValue(query, ldap.maxHits, "key", "value", kKeyLdapMaxHits)) {
                // An out-of-range count falls back to 100: a stored 0 or 40000 becomes 100, while
                // 1 and 32000 are kept.
                if (ldap.maxHits < 1 || ldap.maxHits > 32000) {
                    ldap.maxHits = 100;
                }
                continue;
            }
            if (ReadStringValue(query, text, "key", "value", kKeyLdapNameAttribute)) {
                SplitAttributes(text, ldap.nameAttribute);
                continue;
            }
            if (ReadStringValue(query, text, "key", "value", kKeyLdapNumberAttribute)) {
                SplitAttributes(text, ldap.numberAttribute);
            }
        }
    } catch (const SQLiteException&) {
        // The next save rewrites the table from what the record now holds.
        ldap.changed = 1;
        // Returning here skips the sealing rewrite below.
        return;
    }
    // A password found in the clear is sealed by rewriting the whole table from the record, only
    // when a key is available; a failure is only logged and the clear value stays in the table.
    if (clearPassword && profile_->CanSeal()) {
        try {
            WriteLdapTable(*db);
        } catch (const SQLiteException& e) {
            WriteLog("LoadLdapSettings: SQL exception. %s\n", e.what());
        }
    }
}
