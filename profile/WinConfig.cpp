/*
 * Holds one profile's settings in six heap-held records and loads and saves them against
 * config.db, through the profile's connection or one set with UseDatabase. A load first restores
 * the defaults, then lets each table row overwrite the field its key names, so a missing row
 * leaves the default. A save deletes every row of a key-value table, inserts each key, commits,
 * and only then clears the change flag, so an exception before the commit leaves the old rows.
 */
#include "profile/WinConfig.h"

#include "base/WriteLog.h"
#include "profile/WinProfile.h"
#include "store/KeyValue.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/SQLiteTransaction.h"
#include "store/StoreNames.h"

WinConfig::WinConfig(WinProfile* profile)
    : profile_(profile),
      routing_(std::make_unique<RoutingConfig>()),
      general_(std::make_unique<GeneralConfig>()),
      presence_(std::make_unique<PresenceStatusList>()),
      progKeys_(std::make_unique<ProgKeyList>()),
      hud_(std::make_unique<HudConfig>()),
      ldap_(std::make_unique<LdapConfig>()) {}

WinConfig::WinConfig(const WinConfig* other)
    : WinConfig(other != nullptr ? other->profile_ : static_cast<WinProfile*>(nullptr)) {
    // The delegated constructor builds default records first. Because the hud record is then taken
    // with CopySettingsFrom, the copy keeps an empty exchange extension list, an empty own full
    // name and InitialSetup 1.
    if (other != nullptr) {
        *this = *other;
    } else {
        // Without a profile, LoadSettings and the saves of this copy do nothing.
        SetDefaults();
    }
}

WinConfig::WinConfig(const WinConfig& other) : WinConfig(other.profile_) {
    *this = other;
}

WinConfig::~WinConfig() = default;

WinConfig& WinConfig::operator=(const WinConfig& other) {
    if (this == &other) {
        return *this;
    }
    *routing_ = *other.routing_;
    *general_ = *other.general_;
    *presence_ = *other.presence_;
    *progKeys_ = *other.progKeys_;
    // The hud record is copied with CopySettingsFrom, not assignment, so the target keeps its
    // exchange extensions, own full name and InitialSetup.
    hud_->CopySettingsFrom(*other.hud_);
    *ldap_ = *other.ldap_;
    return *this;
}

void WinConfig::SetDefaults() {
    general_->Clear();
    progKeys_->SetDefaults();
    routing_->rules.clear();
    routing_->routeEnable = 0;
    hud_->SetDefaults();
    presence_->statuses.clear();
    ldap_->SetDefaults();
}

bool WinConfig::LoadSettings() {
    if (profile_ == nullptr) {
        return false;
    }
    // Defaults come first, so any key that is absent from a table keeps its default value.
    SetDefaults();
    LoadGeneralSettings();
    LoadHalyxSettings();
    LoadWatchExtensionsSettings();
    LoadLdapSettings();
    LoadRoutingSettings();
    return true;
}

// A connection set with UseDatabase takes precedence. Without one and without a profile, the
// result is null, and every load and save then returns early.
SQLiteDatabase* WinConfig::ConfigDb() const {
    if (database_ != nullptr) {
        return database_;
    }
    return profile_ != nullptr ? profile_->GetConfigDbInItsFile() : nullptr;
}

void WinConfig::LoadGeneralSettings() {
    SQLiteDatabase* db = ConfigDb();
    if (db == nullptr) {
        return;
    }
    std::string address;
    try {
        SQLiteStatement query(*db);
        query.Sql(KeyValueSelectSql(kTableGeneralCfg));
        while (query.FetchRow()) {
            ReadStringValue(query, address, "key", "value", kKeyUpdateServer);
        }
    } catch (const SQLiteException& e) {
        WriteLog("LoadGeneralSettings: SQL exception. %s\n", e.what());
    }
    // A stored address marks the setting as user set. If none is stored, the default address is
    // used. Either way the download path is appended, and StoredAddress strips it again before
    // saving.
    if (!address.empty()) {
        general_->userSet = 1;
    } else {
        address = GeneralConfig::kDefaultUpdateServer;
    }
    general_->updateServer = address + GeneralConfig::kDownloadPath;
}

bool WinConfig::SaveHalyxSettings() {
    SQLiteDatabase* db = ConfigDb();
    if (db == nullptr) {
        return false;
    }
    if (general_->changed == 0) {
        return true;
    }
    try {
        SQLiteTransaction transaction(*db);
        try {
            db->Execute(DeleteAllSql(kTableGeneralCfg));
        } catch (const SQLiteException& e) {
            WriteLog("SaveHalyxSettings: Delete all. %s\n", e.what());
            throw;
        }
        SQLiteStatement insert(*db);
        insert.Sql(KeyValueInsertSql(kTableGeneralCfg));
        // The address is written without the download path, so the next load appends it only once.
        // A default address is stored as well, and a reload then counts it as user set.
        WriteKeyValue(insert, GetKeyName(kKeyUpdateServer), general_->StoredAddress());
        insert.FreeQuery();
        transaction.Commit();
        // The flag is cleared only after the commit, so a failure anywhere before it keeps the
        // record marked.
        general_->changed = 0;
        return true;
    } catch (const SQLiteException& e) {
        // The old row stays and so does the change flag, so the next save tries again.
        WriteLog("SaveHalyxSettings: %s\n", e.what());
        return false;
    }
}

void WinConfig::LoadHalyxSettings() {
    SQLiteDatabase* db = ConfigDb();
    if (db == nullptr) {
        return;
    }
    HudConfig& hud = *hud_;
    // clearPassword records whether any password row was kept unsealed. serverStored follows the
    // last server row. readAll is set only when every row was read without an exception.
    bool clearPassword = false;
    bool serverStored = false;
    bool readAll = false;
    try {
        SQLiteStatement query(*db);
        query.Sql(KeyValueSelectSql(kTableHudCfg));
        struct Border {
            int key;
            int* field;
        };
        const Border borders[] = {
            {kKeyUserBorder, &hud.userBorder}, {kKeyAttBorder, &hud.attBorder},
            {kKeyParkBorder, &hud.parkBorder}, {kKeyConfBorder, &hud.confBorder},
            {kKeyAcdBorder, &hud.acdBorder},   {kKeyPagingBorder, &hud.pagingBorder},
            {kKeyOwnBorder, &hud.ownBorder},
        };
        // Each row is offered to the readers in turn; the first one that recognises the row's key
        // takes it, and continue moves on to the next row.
        while (query.FetchRow()) {
            std::string stored;
            if (ReadStringValue(query, hud.serverAddress, "key", "value", kKeyServerAddress)) {
                serverStored = !hud.serverAddress.empty();
                continue;
            }
            int port = 0;
            if (ReadIntValue(query, port, "key", "value", kKeyServerPort)) {
                // An out-of-range port keeps the current one, 4849 after the defaults, and the log
                // shows the raw stored text.
                if (port >= 1 && port <= 65535) {
                    hud.serverPort = port;
                } else {
                    WriteLog("LoadHalyxSettings: ServerPort %s is out of range; %d is used\n",
                             query.GetColumnString("value").c_str(), hud.serverPort);
                }
                continue;
            }
            if (ReadStringValue(query, hud.queueSipPhone, "key", "value", kKeyQueueSipPhone) ||
                ReadStringValue(query, hud.queueSipUser, "key", "value", kKeyQueueSipUser) ||
                ReadStringValue(query, hud.username, "key", "value", kKeyUsername)) {
                continue;
            }
            if (ReadStringValue(query, stored, "key", "value", kKeyPassword)) {
                bool wasClear = false;
                profile_->OpenSecret(stored, kHudPasswordContext, hud.password, wasClear);
                clearPassword = clearPassword || wasClear;
                continue;
            }
            if (ReadIntValue(query, hud.requestTimeout, "key", "value", kKeyRequestTimeout) ||
                ReadBoolValue(query, hud.secureConnection, "key", "value", kKeySecureConnection) ||
                ReadBoolValue(query, hud.initialSetup, "key", "value", kKeyInitialSetup)) {
                continue;
            }
            int value = 0;
            bool taken = false;
            for (const Border& border : borders) {
                if (ReadIntValue(query, value, "key", "value", border.key)) {
                    // Casting to unsigned turns a negative value into a huge one, so this single
                    // test keeps 0 to 18: -1 is rejected, 7 is taken. An out-of-range value still
                    // counts as taken, so no other reader sees the row.
                    if (static_cast<unsigned>(value) <= 18u) {
                        *border.field = value;
                    }
                    taken = true;
                    break;
                }
            }
            if (taken) {
                continue;
            }
            if (ReadIntValue(query, value, "key", "value", kKeyCardType)) {
                if (static_cast<unsigned>(value) <= 2u) {
                    hud.cardType = value;
                }
                continue;
            }
            // The last reader; rows with any other key are ignored.
            ReadBoolValue(query, routing_->routeEnable, "key", "value", kKeyRouteEnable);
        }
        readAll = true;
    } catch (const SQLiteException& e) {
        WriteLog("LoadHalyxSettings: SQL exception. %s\n", e.what());
    }
    // Without a server of the operator's the console is not set up, whatever the flag says: it
    // would otherwise dial the built-in default.
    if (!serverStored && hud.initialSetup == 0) {
        WriteLog("LoadHalyxSettings: no server is stored; the console is not set up\n");
        hud.initialSetup = 1;
    }
    // The reseal requires a complete read, because WriteHudTable deletes every row and rewrites
    // from the record; after a partial read, the unread values would be replaced by defaults.
    // CanSeal is checked first because without a key nothing would be written.
    if (readAll && clearPassword && profile_->CanSeal()) {
        // A password an older version kept in the clear goes back sealed at once.
        try {
            // A failed reseal is only logged; the values already loaded stay in memory.
            WriteHudTable(*db);
        } catch (const SQLiteException& e) {
            WriteLog("LoadHalyxSettings: SQL exception. %s\n", e.what());
        }
    }
}

bool WinConfig::WriteHudTable(SQLiteDatabase& db) {
    const HudConfig& hud = *hud_;
    std::string sealedPassword;
    // The password is sealed before anything is deleted, so an unsealable password leaves the
    // table untouched rather than storing it empty or in the clear.
    if (!profile_->SealSecret(hud.password, kHudPasswordContext, sealedPassword)) {
        return false;
    }
    SQLiteTransaction transaction(db);
    db.Execute(DeleteAllSql(kTableHudCfg));
    SQLiteStatement insert(db);
    insert.Sql(KeyValueInsertSql(kTableHudCfg));
    WriteKeyValue(insert, GetKeyName(kKeyQueueSipPhone), hud.queueSipPhone);
    WriteKeyValue(insert, GetKeyName(kKeyQueueSipUser), hud.queueSipUser);
    WriteKeyValue(insert, GetKeyName(kKeyServerAddress), hud.serverAddress);
    WriteKeyValue(insert, GetKeyName(kKeyServerPort), IntToString(hud.serverPort));
    WriteKeyValue(insert, GetKeyName(kKeyUsername), hud.username);
    WriteKeyValue(insert, GetKeyName(kKeyPassword), sealedPassword);
    WriteKeyValue(insert, GetKeyName(kKeyRequestTimeout), IntToString(hud.requestTimeout));
    // Flags are stored as "1" or "0". Route_Enable and InitialSetup live in this table too, so
    // every rewrite stores them as well.
    WriteKeyValue(insert, GetKeyName(kKeySecureConnection), hud.secureConnection ? "1" : "0");
    WriteKeyValue(insert, GetKeyName(kKeyUserBorder), IntToString(hud.userBorder));
    WriteKeyValue(insert, GetKeyName(kKeyAttBorder), IntToString(hud.attBorder));
    WriteKeyValue(insert, GetKeyName(kKeyParkBorder), IntToString(hud.parkBorder));
    WriteKeyValue(insert, GetKeyName(kKeyConfBorder), IntToString(hud.confBorder));
    WriteKeyValue(insert, GetKeyName(kKeyAcdBorder), IntToString(hud.acdBorder));
    WriteKeyValue(insert, GetKeyName(kKeyPagingBorder), IntToString(hud.pagingBorder));
    WriteKeyValue(insert, GetKeyName(kKeyOwnBorder), IntToString(hud.ownBorder));
    WriteKeyValue(insert, GetKeyName(kKeyCardType), IntToString(hud.cardType));
    WriteKeyValue(insert, GetKeyName(kKeyInitialSetup), hud.initialSetup ? "1" : "0");
    WriteKeyValue(insert, GetKeyName(kKeyRouteEnable), routing_->routeEnable ? "1" : "0");
    insert.FreeQuery();
    transaction.Commit();
    return true;
}

void WinConfig::WriteChangedTables(SQLiteDatabase& db) {
    // Table hudcfg is written every time because it carries Route_Enable and InitialSetup. The
    // other tables are written only when their flag is set.
    if (routing_->changed != 0) {
        WriteRoutingTable(db);
    }
    if (!WriteHudTable(db)) {
        // Failing to seal is turned into an exception so that the caller's transaction takes back
        // everything already written.
        throw SQLiteException("the password cannot be sealed: no key for it", 0);
    }
    if (hud_->watchListChanged != 0) {
        WriteWatchTable(db);
    }
    if (ldap_->changed != 0 && !WriteLdapTable(db)) {
        throw SQLiteException("the directory password cannot be sealed: no key for it", 0);
    }
}

bool WinConfig::SaveHudSettings() {
    SQLiteDatabase* db = ConfigDb();
    if (db == nullptr) {
        return false;
    }
    // Route_Enable is stored in table hudcfg, so a routing change alone also calls for this
    // rewrite.
    if (hud_->changed == 0 && routing_->changed == 0) {
        return true;
    }
    try {
        if (!WriteHudTable(*db)) {
            // Nothing was written, so the change flags stay set for the next save.
            WriteLog("SaveHudSettings: not stored, the password cannot be sealed\n");
            return false;
        }
        hud_->changed = 0;
        routing_->changed = 0;
        return true;
    } catch (const SQLiteException& e) {
        WriteLog("SaveHudSettings: SQL exception. %s\n", e.what());
        return false;
    }
}
