/*
 * Manages a console user's profile on disk: a base folder holding application.db with the account
 * list, and per account a folder holding config.db, history.db and contacts.db, plus a voice-mail
 * folder and the presence file. Every store opens through OpenStore, which sets aside a file
 * SQLite cannot read or that is not the profile's own, tries to make a new one in its place and
 * tells the operator through the message sink. GetAccounts reads the accounts and opens
 * application.db, which LoadProfile (for the logged account) and CreateProfile (for a new one)
 * then need; both create the tables before the configuration, history, contacts and dial-rule
 * objects read them. Passwords are sealed with a key fetched once per object, and any found in the
 * clear are sealed as they are read.
 */
#include "profile/WinProfile.h"

#include <limits.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/FileUtility.h"
#include "contacts/CContactStore.h"
#include "contacts/DirectoryLoaderFactory.h"
#include "history/CHistoryManager.h"
#include "history/HistoryRows.h"
#include "platform/OutlookPlatform.h"
#include "platform/SetAsideFile.h"
#include "platform/StringTable.h"
#include "profile/DialRules.h"
#include "profile/WinConfig.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/SQLiteTransaction.h"
#include "store/StoreCompanions.h"
#include "store/StoreFileKey.h"
#include "store/StoreNames.h"
#include "store/WriteLog.h"

namespace {

// Schemas of the stores' tables with %s in place of the table name; IF NOT EXISTS leaves an
// existing table, columns and rows, as it is.
constexpr const char* kAccountsTableSql =
    "CREATE TABLE IF NOT EXISTS %s (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, user TEXT NOT "
    "NULL, password TEXT NOT NULL, logged INTEGER DEFAULT 0, login_time TEXT , description TEXT  "
    ")";
constexpr const char* kWatchTableSql =
    "CREATE TABLE IF NOT EXISTS %s (extension TEXT PRIMARY KEY, name TEXT, type INTEGER, picture "
    "BLOB);";
constexpr const char* kKeyValueTableSql =
    "CREATE TABLE IF NOT EXISTS %s (key TEXT PRIMARY KEY, value TEXT);";
constexpr const char* kRoutingTableSql =
    "CREATE TABLE IF NOT EXISTS %s (id INTEGER PRIMARY KEY AUTOINCREMENT, pattern TEXT NOT NULL, "
    "discard INTEGER DEFAULT 0, prefix TEXT , suffix TEXT , description TEXT );";
constexpr const char* kSettingsTableSql =
    "CREATE TABLE IF NOT EXISTS %s (key TEXT PRIMARY KEY, value TEXT );";
constexpr const char* kCallsTableSql =
    "CREATE TABLE IF NOT EXISTS %s (id INTEGER PRIMARY KEY AUTOINCREMENT, caller TEXT, callee "
    "TEXT, duration INTEGER, calltype INTEGER, starttime INTEGER, direction INTEGER, "
    "dialed_number TEXT);";
constexpr const char* kMessagesTableSql =
    "CREATE TABLE IF NOT EXISTS %s (id INTEGER PRIMARY KEY AUTOINCREMENT, msg_sender TEXT, "
    "msg_recipient TEXT, msg_body TEXT, msg_type TEXT, msg_subtype TEXT, msg_time INTEGER, "
    "msg_status INTEGER, direction INTEGER, err_code INTEGER, dialed_number TEXT);";
constexpr const char* kDropTableSql = "DROP TABLE IF EXISTS %s;";
constexpr const char* kSelectAllSql = "SELECT * FROM %s;";
// This insert names the accounts table directly rather than through WithTable.
constexpr const char* kInsertAccountSql =
    "INSERT INTO accounts (id, user, password, logged, login_time, description) VALUES "
    "(?,?,?,?,?,?);";

// The folder as the file system finds it now, every link on its way followed, with the trailing
// separator it was given: the stores keep writing into that folder whatever its links lead to
// later, so a link swapped to another folder and back never sends a row into two files. The
// folder as given when it cannot be resolved.
std::string ResolvedFolder(const std::string& folder) {
    char resolved[PATH_MAX];
    if (folder.empty() || ::realpath(folder.c_str(), resolved) == nullptr) {
        return folder;
    }
    std::string found = resolved;
    // realpath drops a trailing separator; it is put back because callers append file names
    // straight onto the folder, e.g. "/data/prof/" + "application.db".
    if (folder.back() == '/' && found.back() != '/') {
        found += '/';
    }
    return found;
}

// The context an account password is sealed under, e.g. "accounts/user1"; SealSecret and
// OpenSecret are given the same one.
std::string AccountContext(const std::string& user) {
    return "accounts/" + user;
}

// The statement text with the table's name in place of %s.
std::string WithTable(const char* text, int tableIndex) {
    // Only the first %s is replaced; each schema here has one.
    std::string sql = text;
    size_t at = sql.find("%s");
    if (at != std::string::npos) {
        sql.replace(at, 2, GetTableName(tableIndex));
    }
    return sql;
}

void RunOnce(SQLiteDatabase& db, const char* text, int tableIndex) {
    SQLiteStatement statement(db);
    statement.SqlStatement(WithTable(text, tableIndex));
}

// The reset of a profile's tables drops a table only while it holds no rows: a folder that
// already holds the account's profile (its accounts file lost, say) keeps what is in it.
void DropUnlessItHoldsRows(SQLiteDatabase& db, int tableIndex) {
    bool holdsRows = false;
    try {
        SQLiteStatement query(db);
        // One row is enough to keep the table.
        query.Sql(std::string("SELECT 1 FROM ") + GetTableName(tableIndex) + " LIMIT 1;");
        holdsRows = query.FetchRow();
    } catch (const SQLiteException& e) {
        // A missing table is the one plain error here; anything else leaves every table alone.
        if ((e.Code() & 0xFF) != SQLITE_ERROR) {
            throw;
        }
    }
    if (holdsRows) {
        WriteLog("[PROFILE] Table %s of %s holds rows and is kept\n", GetTableName(tableIndex),
                 db.Path().c_str());
        return;
    }
    RunOnce(db, kDropTableSql, tableIndex);
}

}  // namespace

const std::vector<std::string>& WinProfile::Companions() {
    // Passed to SetAsideFile so a store's journal, WAL and shared-memory files go aside with it.
    static const std::vector<std::string> suffixes = {"-journal", "-wal", "-shm"};
    return suffixes;
}

WinProfile::WinProfile(const std::string& baseFolder, LogStream* log) : baseFolder_(baseFolder) {
    // The layout starts at its defaults before any settings load.
    layout_.SetDefaults();
    // The stream becomes the process's only when none is installed, and only then is it
    // remembered, so the destructor removes only a stream this profile installed.
    if (log != nullptr && GetProcessLogStream() == nullptr) {
        InstallProcessLogStream(log);
        installedLog_ = log;
    }
}

WinProfile::~WinProfile() {
    // The contact store's loaders run on their own threads with copies of the settings; they
    // are stopped before anything of the profile goes away.
    if (contacts_) {
        contacts_->StopLoaders();
    }
    // The objects built on the profile are released first, then the database handles, and the
    // contact store last.
    history_.reset();
    config_.reset();
    appDb_.reset();
    contactsDb_.reset();
    historyDb_.reset();
    dialRules_.reset();
    configDb_.reset();
    contacts_.reset();
    // The stream is the application's; once the profile is gone nothing may write to it through
    // the process-wide pointer.
    if (installedLog_ != nullptr) {
        RemoveProcessLogStream(installedLog_);
    }
}

// Turns a user name into one path component: '/', '\\', NUL and '%' become % and two hex digits,
// so "a/b" becomes "a%2Fb" and "50%" becomes "50%25". Escaping '%' keeps two names apart: "a%2Fb"
// typed as it stands becomes "a%252Fb". A lone "%" for the empty name cannot come from any other
// name, since every other % is followed by two digits.
std::string WinProfile::ProfileFolderName(const std::string& user) {
    if (user.empty()) {
        return "%";
    }
    if (user == ".") {
        return "%2E";
    }
    if (user == "..") {
        return "%2E%2E";
    }
    std::string name;
    name.reserve(user.size());
    for (char c : user) {
        if (c == '/' || c == '\\' || c == '\0' || c == '%') {
            char escaped[4];
            // Four bytes: '%', two digits and the terminating NUL.
            std::snprintf(escaped, sizeof escaped, "%%%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(c)));
            name += escaped;
        } else {
            name += c;
        }
    }
    return name;
}

SecretCipher* WinProfile::Cipher() {
    // The cipher is built on first use; keyUnavailable_ stops a retry after a failure, so the
    // message below appears at most once per profile object.
    if (!cipher_ && !keyUnavailable_) {
        ProfileKeyStore keys(baseFolder_, keyBackend_);
        SecretCipher::Key key{};
        std::string error;
        if (keys.GetKey(key, error)) {
            cipher_ = std::make_unique<SecretCipher>(key);
        } else {
            // Asked once per run: every later password is left unsaved rather than kept clear.
            keyUnavailable_ = true;
            WriteLog("No key for sealing passwords: %s\n", error.c_str());
            // Without the key the stored passwords read as empty, and the exchange refuses the
            // sign-in for a reason its answer cannot name: the operator hears the real one here.
            ShowMessage(strings::Load(StringId::kKeyUnavailable, {error, baseFolder_}));
        }
        // The local key buffer is wiped whether or not a key was found.
        SecretCipher::Cleanse(key.data(), key.size());
    }
    return cipher_.get();
}

bool WinProfile::CanSeal() {
    // Asking may fetch the key and, on failure, show the message once.
    return Cipher() != nullptr;
}

bool WinProfile::SealSecret(const std::string& clear, const std::string& context,
                            std::string& stored) {
    // An empty password is stored empty and needs no key; any failure leaves stored empty and
    // returns false.
    stored.clear();
    if (clear.empty()) {
        return true;
    }
    SecretCipher* cipher = Cipher();
    if (cipher == nullptr || !cipher->Seal(clear, context, stored)) {
        stored.clear();
        WriteLog("Password of %s not stored: it cannot be sealed\n", context.c_str());
        return false;
    }
    return true;
}

bool WinProfile::OpenSecret(const std::string& stored, const std::string& context,
                            std::string& clear, bool& wasClear) {
    wasClear = false;
    clear.clear();
    if (stored.empty()) {
        return true;
    }
    // A non-empty value not in sealed form is taken as the clear password and reported through
    // wasClear, which callers use to seal it in place. A sealed value that cannot be opened leaves
    // clear empty and returns false.
    if (!SecretCipher::IsSealed(stored)) {
        clear = stored;
        wasClear = true;
        return true;
    }
    SecretCipher* cipher = Cipher();
    if (cipher == nullptr || !cipher->Open(stored, context, clear)) {
        WriteLog("Stored password of %s cannot be opened; it must be entered again\n",
                 context.c_str());
        return false;
    }
    return true;
}

void WinProfile::WarnOfFoldersOthersCanWrite() {
    for (std::string folder : {baseFolder_, profileFolder_}) {
        // Trailing separators are trimmed on the copy so "/a/b/" and "/a/b" warn once; a lone "/"
        // is kept.
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        struct stat st {};
        // Only a folder others can write (S_IWOTH) warns, and toldWritable_ keeps it to once per
        // folder per profile object; a folder stat cannot read is skipped.
        if (::stat(folder.c_str(), &st) != 0 || (st.st_mode & S_IWOTH) == 0 ||
            !toldWritable_.insert(folder).second) {
            continue;
        }
        char rights[8];
        // The permission bits as three octal digits: mode 0757 gives "757".
        std::snprintf(rights, sizeof rights, "%03o", static_cast<unsigned>(st.st_mode & 0777));
        const std::string text = strings::Load(StringId::kOthersCanWrite, {folder, rights, folder});
        WriteLog("[PROFILE] %s\n", text.c_str());
        ShowMessage(text);
    }
}

void WinProfile::ShowMessage(const std::string& text) {
    // Without a sink the text goes only to the log.
    if (messageSink_) {
        messageSink_(text);
    } else {
        WriteLog("%s", text.c_str());
    }
}

void WinProfile::OpenStore(std::unique_ptr<SQLiteDatabase>& handle, const std::string& path,
                           int busyTimeoutMs, bool claimed) {
    // An open handle is kept as it is; later calls return at once.
    if (handle) {
        return;
    }
    // A run that ended between moving a file (or a journal beside it) aside and telling it left
    // its note: told now.
    for (const std::string& named : {path, path + "-journal", path + "-wal"}) {
        if (std::optional<SetAsideOutcome> pending = PendingSetAside(named)) {
            TellSetAside(*pending, messageSink_);
        }
    }
    // What SQLite found beside the file that was not its own was set aside as it opened it.
    struct TellCompanions {
        WinProfile& profile;
        const std::string& path;
        ~TellCompanions() {
            for (const SetAsideOutcome& outcome : TakeCompanionsSetAside(path)) {
                TellSetAside(outcome, profile.messageSink_);
            }
        }
    } tellCompanions{*this, path};
    // A non-empty reason skips opening and marks the cause NotOwn; with an empty one, a file that
    // opens but does not read keeps Unreadable as its cause.
    std::string reason = NotAFileReason(path);
    SetAsideOutcome::Cause cause =
        reason.empty() ? SetAsideOutcome::Cause::Unreadable : SetAsideOutcome::Cause::NotOwn;
    if (reason.empty()) {
        auto db = std::make_unique<SQLiteDatabase>(path, SQLiteDatabase::kDefaultFlags, nullptr,
                                                   busyTimeoutMs);
        if (holdReads_) {
            db->HoldReadsTogether();
        }
        // IsReadable fills reason when it fails; a claimed store must also pass ClaimOwnStore,
        // whose refusal changes the cause to NotOwn.
        if (db->IsReadable(reason)) {
            if (!claimed || ClaimOwnStore(*db, reason)) {
                KeepRollbackJournal(*db);
                handle = std::move(db);
                return;
            }
            cause = SetAsideOutcome::Cause::NotOwn;
        }
    }
    SetAsideOutcome outcome = SetAsideFile(path, reason, Companions());
    outcome.cause = cause;
    if (!outcome.Moved()) {
        // A file that cannot be moved is told once per path per profile object, but every call
        // throws, so each caller sees the failure.
        if (toldUnreadable_.insert(path).second) {
            TellSetAside(outcome, messageSink_);
        }
        throw SQLiteException(reason + "; left as it is: " + outcome.error);
    }
    // The notice says whether a new file took the old one's place, so the new one is made, and
    // its first page written, before the operator is told.
    try {
        auto fresh = std::make_unique<SQLiteDatabase>(path, SQLiteDatabase::kDefaultFlags, nullptr,
                                                      busyTimeoutMs);
        if (holdReads_) {
            fresh->HoldReadsTogether();
        }
        // Setting user_version is the write that makes SQLite create the file; its failure lands
        // in notReplaced like any other.
        fresh->Execute("PRAGMA user_version = 0;");
        std::string notOwn;
        if (claimed && !ClaimOwnStore(*fresh, notOwn)) {
            throw SQLiteException(notOwn);
        }
        handle = std::move(fresh);
    } catch (const SQLiteException& e) {
        // Recorded on the outcome so the notice says no new file replaced the old one.
        outcome.notReplaced = e.Description();
    }
    TellSetAside(outcome, messageSink_);
    if (!handle) {
        WriteLog("[PROFILE] %s: kept as %s; no new file: %s\n", path.c_str(),
                 outcome.keptAs.c_str(), outcome.notReplaced.c_str());
        // The caller gets the reason no new file was made; the old one stays set aside.
        throw SQLiteException(outcome.notReplaced);
    }
}

void WinProfile::HoldReadsTogether(bool hold) {
    // The flag also reaches stores opened later, through OpenStore.
    holdReads_ = hold;
    for (std::unique_ptr<SQLiteDatabase>* db : {&appDb_, &contactsDb_, &configDb_, &historyDb_}) {
        if (!*db) {
            continue;
        }
        if (hold) {
            (*db)->HoldReadsTogether();
        } else {
            (*db)->LetReadsGo();
        }
    }
}

void WinProfile::KeepRollbackJournal(SQLiteDatabase& db) {
    try {
        // A rollback journal deleted at each commit; a store whose mode cannot change is still
        // used.
        db.Execute("PRAGMA journal_mode=DELETE;");
    } catch (const SQLiteException& e) {
        WriteLog("[PROFILE] %s stays in its journal mode: %s\n", db.Path().c_str(), e.what());
    }
}

std::string WinProfile::OpenFailure(const std::string& path) const {
    // Empty when the path has no recorded open failure; only the config and history stores record
    // one.
    const auto found = openFailures_.find(path);
    return found != openFailures_.end() ? found->second : std::string();
}

std::string WinProfile::ProfileFile(const std::string& name) const {
    return profileFolder_ + "/" + name;
}

int WinProfile::GetAccounts() {
    ReadAccounts();
    return accountCount_;
}

void WinProfile::ReadAccounts() {
    // Every cached account field is reset first, so a failure leaves no account, no logged user
    // and accountsRead_ false.
    accountCount_ = 0;
    accountsRead_ = false;
    loggedUser_.clear();
    accounts_.clear();
    // A missing base folder is made; when it cannot be, the errno reason is shown and nothing
    // opens.
    if (!FileUtility::IsDirExist(baseFolder_) && FileUtility::CreateDir(baseFolder_) != 0) {
        const std::string reason = std::strerror(errno);
        WriteLog("[PROFILE] Can't create profile in %s: %s\n", baseFolder_.c_str(), reason.c_str());
        ShowMessage(strings::Load(StringId::kCannotCreateProfileIn, {baseFolder_, reason}) + "\n");
        return;
    }
    // Resolved only before application.db is first opened, so the base folder stays the one its
    // store lives in.
    if (!appDb_) {
        baseFolder_ = ResolvedFolder(baseFolder_);
    }
    try {
        OpenStore(appDb_, baseFolder_ + "application.db");
        RunOnce(*appDb_, kAccountsTableSql, kTableAccounts);
        SQLiteStatement statement(*appDb_);
        statement.Sql(WithTable(kSelectAllSql, kTableAccounts));
        std::vector<ClearAccountRow> clearRows;
        while (statement.FetchRow()) {
            ProfileAccount account;
            account.user = statement.GetColumnString("user");
            bool wasClear = false;
            // A password that cannot be opened is left empty for this account; the account itself
            // still loads.
            OpenSecret(statement.GetColumnString("password"), AccountContext(account.user),
                       account.password, wasClear);
            if (wasClear) {
                clearRows.push_back(ClearAccountRow{statement.GetColumnInt64("id"), account.user,
                                                    account.password});
            }
            account.login_time = statement.GetColumnString("login_time");
            account.description = statement.GetColumnString("description");
            account.logged = statement.GetColumnInt("logged");
            // With several rows marked logged, the last one read wins.
            if (account.logged != 0) {
                loggedUser_ = account.user;
            }
            accounts_.push_back(std::move(account));
            ++accountCount_;
        }
        statement.FreeQuery();
        // Set once every row is read and before the sealing rewrite, so a failure while sealing
        // does not undo the read.
        accountsRead_ = true;
        SealClearAccountPasswords(clearRows);
    } catch (const SQLiteException& e) {
        WriteLog("Can't read profile: %s\n", e.what());
    }
}

void WinProfile::SealClearAccountPasswords(const std::vector<ClearAccountRow>& rows) {
    // Nothing to do without clear rows or without a key.
    if (rows.empty() || !CanSeal()) {
        return;
    }
    SQLiteTransaction transaction(*appDb_);
    SQLiteStatement update(*appDb_);
    update.Sql("UPDATE accounts SET password=@password WHERE id=@id;");
    for (const ClearAccountRow& row : rows) {
        std::string sealed;
        // The first password that fails to seal stops the loop before the commit.
        if (!SealSecret(row.password, AccountContext(row.user), sealed)) {
            return;
        }
        update.BindString("@password", sealed);
        update.BindInt64("@id", row.id);
        update.Execute();
        update.Reset();
    }
    update.FreeQuery();
    transaction.Commit();
}

bool WinProfile::OpenLoggedProfile() {
    if (accounts_.empty()) {
        return false;
    }
    // Only the account whose user matches the logged user is opened.
    for (const ProfileAccount& account : accounts_) {
        if (account.user != loggedUser_) {
            continue;
        }
        // Already open: an earlier call did the work.
        if (configDb_) {
            return true;
        }
        std::string folder = baseFolder_ + ProfileFolderName(account.user);
        if (!FileUtility::IsDirExist(folder) && FileUtility::CreateDir(folder) != 0) {
            ShowMessage(strings::Load(StringId::kCannotCreateFolder, {folder}) + "\n");
            // A folder that cannot be made moves on to any later account of the same user; with
            // none the result is false.
            continue;
        }
        profileFolder_ = ResolvedFolder(folder);
        // The check needs profileFolder_, so it follows the resolve.
        WarnOfFoldersOthersCanWrite();
        // false: tables are made where missing and none is dropped.
        CreateConfigTables(false);
        CreateHistoryTables(false);
        CreateAppSettings();
        return true;
    }
    return false;
}

bool WinProfile::LoadProfile() {
    // Without an open profile the configuration, history and contact objects are released.
    if (!OpenLoggedProfile()) {
        config_.reset();
        history_.reset();
        contacts_.reset();
        return false;
    }
    if (!config_) {
        config_ = std::make_unique<WinConfig>(this);
    }
    // Table settings are read before the configuration, then the history, then the contacts, all
    // after the tables OpenLoggedProfile made.
    LoadAppSettings();
    config_->LoadSettings();
    if (!history_) {
        history_ = std::make_unique<CHistoryManager>(this);
    }
    history_->LoadCalls();
    history_->LoadMessages();
    if (!contacts_) {
        contacts_ = std::make_unique<CContactStore>(this);
        // The loader factory is made once, with Outlook as its platform, and is kept when the
        // contact store is rebuilt.
        if (!loaderFactory_) {
            loaderFactory_ =
                std::make_unique<DirectoryLoaderFactory>(this, std::make_shared<OutlookPlatform>());
        }
        contacts_->SetLoaderFactory(loaderFactory_.get());
    }
    // ReloadAll runs on every load, not only when the store was just made.
    contacts_->ReloadAll(1);
    if (!dialRules_) {
        dialRules_ = std::make_unique<DialRules>(this);
    }
    voiceMailFolder_ = ProfileFile("VoiceMailFiles");
    if (!FileUtility::IsDirExist(voiceMailFolder_)) {
        FileUtility::CreateDir(voiceMailFolder_);
    }
    // Only the path is set here; the presence load deletes the file after reading it.
    presenceFilePath_ = ProfileFile("presencestatuses.cfg");
    return true;
}

bool WinProfile::CreateProfile(const ProfileAccount& account) {
    // Needs application.db open, that is, GetAccounts called before.
    if (!appDb_) {
        return false;
    }
    try {
        SQLiteStatement statement(*appDb_);
        statement.Sql(kInsertAccountSql);
        statement.BindNull(1);
        statement.BindString(2, account.user);
        std::string sealed;
        // A password that cannot be sealed is stored empty, so the account is made without a saved
        // password.
        SealSecret(account.password, AccountContext(account.user), sealed);
        statement.BindString(3, sealed);
        statement.BindInt(4, account.logged);
        statement.BindString(5, account.login_time);
        statement.BindString(6, account.description);
        statement.ExecuteAndFree();
    } catch (const SQLiteException&) {
        // The profile is still made; the account shows up once the table takes it.
    }
    // The folder name comes from the user name as in OpenLoggedProfile, so a later load opens the
    // profile made here.
    std::string folder = baseFolder_ + ProfileFolderName(account.user);
    if (!FileUtility::IsDirExist(folder) && FileUtility::CreateDir(folder) != 0) {
        return false;
    }
    profileFolder_ = ResolvedFolder(folder);
    // true: config and history tables are dropped where empty and made again; empty contacts
    // tables are only dropped.
    CreateConfigTables(true);
    CreateHistoryTables(true);
    CreateAppSettings();
    ResetContactsTables(true);
    // The account joins the list in memory even when its row was refused above.
    accounts_.push_back(account);
    ++accountCount_;
    return true;
}

void WinProfile::CreateConfigTables(bool reset) {
    try {
        if (!configDb_ && !renewingConfig_) {
            // config.db names the profile: its id is taken from it anew (a config.db made anew
            // while the console runs takes the id the profile has).
            profileId_.clear();
        }
        // config.db is claimed: a file that is not this profile's own is set aside and a new one
        // made.
        OpenStore(configDb_, ProfileFile("config.db"), SQLiteDatabase::kBusyTimeoutMs, true);
        if (reset) {
            // The speed-dial table is listed here and among the contacts tables, so an empty one
            // is dropped from both files.
            for (int table :
                 {kTableConsole, kTableDialer, kTableBlockCfg, kTableWatchCfg, kTableGeneralCfg,
                  kTableHudCfg, kTableRoutingCfg, kTableSpeedDial, kTableLdapCfg}) {
                DropUnlessItHoldsRows(*configDb_, table);
            }
        }
        // After the drops, the watch, HUD, routing, LDAP and general tables are made where
        // missing; the other dropped tables are not made here.
        RunOnce(*configDb_, kWatchTableSql, kTableWatchCfg);
        RunOnce(*configDb_, kKeyValueTableSql, kTableHudCfg);
        RunOnce(*configDb_, kRoutingTableSql, kTableRoutingCfg);
        RunOnce(*configDb_, kKeyValueTableSql, kTableLdapCfg);
        RunOnce(*configDb_, kKeyValueTableSql, kTableGeneralCfg);
    } catch (const SQLiteException& e) {
        WriteLog("ERROR on CreateConfigTables %s\n", e.what());
        // Recorded only when the store itself did not open; a table failure on an open store is
        // only logged.
        if (!configDb_) {
            openFailures_[ProfileFile("config.db")] = e.Description();
        }
    }
}

void WinProfile::CreateHistoryTables(bool reset) {
    try {
        // Opened with the history manager's lock wait rather than the default one.
        OpenStore(historyDb_, ProfileFile("history.db"), CHistoryManager::kLockWaitMs, true);
        if (reset) {
            DropUnlessItHoldsRows(*historyDb_, kTableCalls);
            DropUnlessItHoldsRows(*historyDb_, kTableMessages);
        }
        RunOnce(*historyDb_, kCallsTableSql, kTableCalls);
        RunOnce(*historyDb_, kMessagesTableSql, kTableMessages);
        RunOnce(*historyDb_, kKeyValueTableSql, kTableHistoryCfg);
        // Runs at every open, after the tables exist.
        HistoryRows::AddArrivalKeys(*historyDb_);
        // A successful open clears any earlier busy note.
        historyBusy_.clear();
    } catch (const SQLiteException& e) {
        // Another process holds the file: it is opened again, tables and all, once it is free,
        // and the log says so once, not at every try.
        const int primary = e.Code() & 0xFF;
        const bool locked = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
        if (!locked || !historyLockLogged_) {
            WriteLog("ERROR on CreateHistoryTables %s\n", e.what());
        }
        if (locked) {
            historyLockLogged_ = true;
            historyBusy_ = e.Description();
            // The handle is dropped so the next call opens the file from the start.
            historyDb_.reset();
        } else if (!historyDb_) {
            openFailures_[ProfileFile("history.db")] = e.Description();
        }
    }
}

void WinProfile::ResetContactsTables(bool reset) {
    try {
        // Opened unclaimed with the default wait.
        OpenStore(contactsDb_, ProfileFile("contacts.db"));
        if (reset) {
            for (int table : {kTableHudContacts, kTableLdap, kTableMsOffice, kTableTellamDir,
                              kTableMsOutlook, kTableSpeedDial}) {
                DropUnlessItHoldsRows(*contactsDb_, table);
            }
        }
    } catch (const SQLiteException&) {
        // contacts.db only holds tables of older versions; nothing depends on it.
    }
}

bool WinProfile::CreateAppSettings() {
    // The settings table lives in config.db, so it needs that store open.
    if (!configDb_) {
        return false;
    }
    try {
        RunOnce(*configDb_, kSettingsTableSql, kTableSettings);
    } catch (const SQLiteException& e) {
        WriteLog("CreateAppSettings: Create. %s", e.what());
        return false;
    }
    return true;
}

void WinProfile::OwnAddresses(std::string& phone, std::string& user) const {
    // Both stay empty until a configuration is loaded.
    phone.clear();
    user.clear();
    if (config_) {
        phone = config_->GetHudConfig().queueSipPhone;
        user = config_->GetHudConfig().queueSipUser;
    }
}

const LdapConfig* WinProfile::DirectorySettings() const {
    // Null until LoadProfile builds the configuration; otherwise it points at the configuration's
    // own record.
    return config_ ? &config_->GetLdapConfig() : nullptr;
}
