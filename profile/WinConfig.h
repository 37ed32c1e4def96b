#pragma once

#include <memory>
#include <string>

#include "contacts/LdapConfig.h"
#include "profile/GeneralConfig.h"
#include "profile/HudConfig.h"
#include "profile/PresenceStatusList.h"
#include "profile/ProgKeyList.h"
#include "profile/RoutingConfig.h"

class WinProfile;
class SQLiteDatabase;

// The settings of one profile in six records. The profile owns the live store; the call manager
// and the settings pages work on copies and assign them back. Each stored record has a change
// flag: its save writes only when the flag is set and clears it once the table holds the record.
// A save rewrites its table in one transaction, so a failed save leaves the old rows and keeps
// the flag set. GUI thread only.
class WinConfig {
public:
    explicit WinConfig(WinProfile* profile);
    // A copy of other (same profile), or the defaults without a profile when other is none.
    explicit WinConfig(const WinConfig* other);
    WinConfig(const WinConfig& other);
    // Record by record; the target keeps its profile, InitialSetup, own full name, the exchange's
    // extensions and its update-server change flag.
    WinConfig& operator=(const WinConfig& other);
    virtual ~WinConfig();

    // Defaults of every record; change flags, InitialSetup and own full name stay.
    void SetDefaults();
    // false without a profile; otherwise defaults, then general, connection, watch list,
    // directory and routing settings from config.db.
    bool LoadSettings();

    // The saves answer true when the table holds the record (also when nothing had changed);
    // false when nothing was written: no config.db, a failure (logged; the old rows and the
    // change flag stay), or a password that cannot be sealed, which is never stored empty.
    void LoadGeneralSettings();
    bool SaveHalyxSettings();
    void LoadHalyxSettings();
    bool SaveHudSettings();

    // The saves and partial updates answer true when the table holds the change (a full rewrite
    // with nothing changed holds it already); false when nothing was written: no config.db, a
    // failure (logged, the old rows stay), or no row for a partial update (the watch-list change
    // flag is then set, so the next full rewrite stores the entry).
    bool SaveWatchExtensionSettings();
    void LoadWatchExtensionsSettings();
    bool UpdateWatchExtName(const std::string& extension, const std::string& name, int restore);
    bool UpdateWatchExtPicture(const std::string& extension);
    // The two rows trade places with their names, types and pictures in one transaction.
    bool SaveSwappedExtensions(const std::string& a, const std::string& b);

    bool SaveRoutingSettings();
    bool LoadRoutingSettings();
    bool LoadPresenceStatuses();
    bool SaveLdapSettings();
    void LoadLdapSettings();

    // Writes every record marked changed (the connection settings always, with Route_Enable and
    // InitialSetup) into db, within the caller's transaction, and clears no mark: the caller's
    // commit decides. Throws SQLiteException at the first failure, a password that cannot be
    // sealed included, so the caller takes the whole change back.
    void WriteChangedTables(SQLiteDatabase& db);

    // From now on the loads and saves of this copy use db (a connection of its own to the
    // profile's config.db, in a change its owner commits) in place of the profile's connection;
    // null goes back to the profile's. The passwords are still sealed with the profile's key.
    void UseDatabase(SQLiteDatabase* db) { database_ = db; }

    WinProfile* GetProfile() const { return profile_; }
    RoutingConfig& GetRoutingConfig() { return *routing_; }
    const RoutingConfig& GetRoutingConfig() const { return *routing_; }
    GeneralConfig& GetGeneralConfig() { return *general_; }
    const GeneralConfig& GetGeneralConfig() const { return *general_; }
    PresenceStatusList& GetPresenceStatusList() { return *presence_; }
    const PresenceStatusList& GetPresenceStatusList() const { return *presence_; }
    ProgKeyList& GetProgKeyList() { return *progKeys_; }
    const ProgKeyList& GetProgKeyList() const { return *progKeys_; }
    HudConfig& GetHudConfig() { return *hud_; }
    const HudConfig& GetHudConfig() const { return *hud_; }
    LdapConfig& GetLdapConfig() { return *ldap_; }
    const LdapConfig& GetLdapConfig() const { return *ldap_; }

    // Where the sealed passwords are kept; the context is authenticated with the sealed value.
    static constexpr const char* kHudPasswordContext = "hudcfg/Password";
    static constexpr const char* kLdapPasswordContext = "ldapcfg/Password";

private:
    SQLiteDatabase* ConfigDb() const;
    // Rewrites table hudcfg from the records; throws SQLiteException, leaving the old rows.
    // false, writing nothing, when the password cannot be sealed.
    bool WriteHudTable(SQLiteDatabase& db);
    bool WriteLdapTable(SQLiteDatabase& db);
    // The same for tables routingcfg and watchcfg, which hold no password.
    void WriteRoutingTable(SQLiteDatabase& db);
    void WriteWatchTable(SQLiteDatabase& db);
    // The JPEG bytes of an entry's picture; empty when it has none or it cannot be encoded
    // (error then names the reason).
    // Stores the entry's picture in its row; false (and the watch-list change flag set) when the
    // table has no row of the entry. Throws SQLiteException.
    bool WritePicture(SQLiteDatabase& db, const WatchExtension& entry);
    static bool PictureBytes(const WatchExtension& entry, std::vector<uint8_t>& bytes,
                             std::string& error);

    WinProfile* profile_;
    SQLiteDatabase* database_ = nullptr;
    std::unique_ptr<RoutingConfig> routing_;
    std::unique_ptr<GeneralConfig> general_;
    std::unique_ptr<PresenceStatusList> presence_;
    std::unique_ptr<ProgKeyList> progKeys_;
    std::unique_ptr<HudConfig> hud_;
    std::unique_ptr<LdapConfig> ldap_;
};
