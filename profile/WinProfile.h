#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contacts/ContactsHome.h"
#include "history/HistoryHome.h"
#include "platform/ProfileKeyStore.h"
#include "platform/SecretCipher.h"
#include "profile/ProfileAccount.h"
#include "profile/WinLayout.h"
#include "store/SQLiteDatabase.h"
#include "store/StoreFileKey.h"

class LogStream;
class WinConfig;
class CHistoryManager;
class CContactStore;
class DirectoryLoaderFactory;
class DialRules;

// One user profile: the base folder with application.db (the accounts), the signed-in account's
// profile folder with config.db, history.db and contacts.db, and the stores that keep the
// profile's data in memory. Made once at start-up, used on the GUI thread only. It is the history's
// and the contacts' home (what they ask of the profile that owns them).
class WinProfile : public HistoryHome, public ContactsHome {
public:
    // Shows a message to the operator (a message box in the windowed program).
    using MessageSink = std::function<void(const std::string& text)>;

    // baseFolder ends with a path separator. The first profile installs log as the process-wide
    // log stream of WriteLog.
    WinProfile(const std::string& baseFolder, LogStream* log);
    virtual ~WinProfile();
    WinProfile(const WinProfile&) = delete;
    WinProfile& operator=(const WinProfile&) = delete;

    void SetMessageSink(MessageSink sink) { messageSink_ = std::move(sink); }
    // Shows what the operator is told while the console runs (a store's file that went) without
    // waiting for an answer: the stores tell it in the middle of their work, which a box that
    // waits would let calls and messages re-enter. The message sink when none is set.
    void SetNoticeSink(MessageSink sink) { noticeSink_ = std::move(sink); }
    // Where the key that seals the stored passwords is kept; set before the first account is
    // read (the default asks the desktop keyring first).
    void SetKeyBackend(ProfileKeyStore::Backend backend) { keyBackend_ = backend; }

    // Passwords never reach a table in the clear: SealSecret gives the text to store (empty for
    // an empty password; empty and false when no key can be had, so nothing is stored).
    // OpenSecret gives the password of a stored text; a clear value written by an older version
    // is taken as it is and reported through wasClear so the caller writes it back sealed. A
    // sealed value that does not open (another key, changed bytes) reads as empty, and false.
    // context names where the value is kept ("hudcfg/Password", ...).
    bool SealSecret(const std::string& clear, const std::string& context, std::string& stored);
    bool OpenSecret(const std::string& stored, const std::string& context, std::string& clear,
                    bool& wasClear);
    // True when a key is at hand, so a clear value can be written back sealed.
    bool CanSeal();

    int GetAccounts();
    void ReadAccounts();
    // Whether the last ReadAccounts read table accounts to its end; false when the file could
    // not be read (and could not be replaced by a new one), so the list says nothing.
    bool AccountsRead() const { return accountsRead_; }
    bool LoadProfile();
    bool OpenLoggedProfile();
    // While held, the reads of each store share one lock on its file (a start reading
    // everything at once on a slow disk) instead of taking it anew for every statement; writes
    // stay on their own. Let go before the stores are handed to another thread.
    void HoldReadsTogether(bool hold);
    // Adds the account and makes its profile. A folder that already holds a profile keeps it:
    // the reset drops only tables that hold no rows.
    bool CreateProfile(const ProfileAccount& account);
    void CreateConfigTables(bool reset);
    // history.db never waits long for another process's lock: a locked file leaves the handle
    // empty (the history store opens it later), and a locked statement fails within
    // CHistoryManager::kLockWaitMs.
    void CreateHistoryTables(bool reset) override;
    void ResetContactsTables(bool reset);
    bool CreateAppSettings();
    bool LoadAppSettings();
    bool SaveAppSettings();
    // The same through a connection of the caller's (the exit's writer thread), from a copy of
    // the layout.
    static bool SaveAppSettings(SQLiteDatabase& db, const WinLayout& layout);

    std::string GetVoiceMailFolder() const { return voiceMailFolder_; }
    const std::string& GetPresenceFilePath() const { return presenceFilePath_; }
    const std::string& GetProfileFolder() const override { return profileFolder_; }
    const std::string& GetBaseFolder() const { return baseFolder_; }
    int GetAccountCount() const { return accountCount_; }
    const std::string& GetLoggedUser() const { return loggedUser_; }
    const std::vector<ProfileAccount>& GetAccountList() const { return accounts_; }

    WinConfig* GetConfig() const { return config_.get(); }
    CHistoryManager* GetHistoryManager() const { return history_.get(); }
    CContactStore* GetContactStore() const { return contacts_.get(); }
    DialRules* GetDialRules() const { return dialRules_.get(); }
    // The own phone and SIP user of the connection settings; the directory settings.
    void OwnAddresses(std::string& phone, std::string& user) const override;
    const LdapConfig* DirectorySettings() const override;
    WinLayout& GetLayout() { return layout_; }
    const WinLayout& GetLayout() const { return layout_; }

    // Why the store at path could not be opened when the profile was (SQLite's reason, or why no
    // new one could be made in place of an unreadable one); empty when nothing failed.
    std::string OpenFailure(const std::string& path) const override;
    // Why history.db is not open yet while another process holds it (SQLite's words): no failure
    // to open it, for it is opened again once it is free. Empty otherwise.
    const std::string& HistoryBusy() const override { return historyBusy_; }
    // config.db could not be opened (OpenFailure says why): the settings held are defaults, not
    // the operator's, and the profile is no new one to set up; nothing connects in this run.
    bool SettingsUnread() const { return config_ != nullptr && !configDb_; }
    std::string ConfigFile() const { return ProfileFile("config.db"); }

    // The id of the profile its stores are marked with (StoreStamp); empty before config.db opened.
    const std::string& GetProfileId() const { return profileId_; }
    // The stores write only into their own files. When history.db (or config.db) was deleted or
    // replaced by another file while the console ran, a new one is made in its place: history's
    // owner then writes what it holds into it and tells the notice (TellOperator); config.db is
    // given every setting and the layout the console holds, and the operator is told. True when
    // the file was lost (whether or not a new one could be made). One stat when nothing happened.
    bool RenewHistoryFile(FileFate fate, std::string& notice) override;
    bool FollowConfigFile();
    // config.db's connection for writing, after FollowConfigFile; none while it is not open.
    SQLiteDatabase* GetConfigDbInItsFile();
    // Logs the text and shows it to the operator through the notice sink.
    void TellOperator(const std::string& text) override;
    // Tells the operator (TellOperator) of each journal or log that SQLite found beside one of the
    // profile's stores while the console ran and that was set aside as not the store's own.
    void TellCompanionsSetAside() override;

    // The database handles; none while the file is not open.
    SQLiteDatabase* GetAppDb() const { return appDb_.get(); }
    SQLiteDatabase* GetContactsDb() const { return contactsDb_.get(); }
    SQLiteDatabase* GetConfigDb() const { return configDb_.get(); }
    SQLiteDatabase* GetHistoryDb() const override { return historyDb_.get(); }

    // The folder name of an account: the user name, with every character that could lead out of
    // the base folder ('/', '\', NUL, a name "." or "..", an empty name) and '%' itself written as
    // %XX, so two user names never share a folder and none leaves the base folder.
    static std::string ProfileFolderName(const std::string& user);

private:
    void ShowMessage(const std::string& text);
    // A base or profile folder that every user may write in is told, once each per run: another
    // user could put their own settings or key there. Nothing is changed: the rights may be an
    // administrator's choice.
    void WarnOfFoldersOthersCanWrite();
    // Opens the file into handle when the handle is still empty. A file that is there but does
    // not read as a database is moved aside, the operator told, and a new one made in its place;
    // when it cannot be moved it stays untouched and the handle empty. Throws SQLiteException
    // whenever the handle stays empty. busyTimeoutMs: how long the handle waits for another
    // process's lock.
    // claimed: the store must be the profile's own (ClaimOwnStore); one that is not is moved
    // aside as an unreadable one is. Whatever is at path that is no file (a named pipe, a socket,
    // a device) is moved aside before anything opens it.
    void OpenStore(std::unique_ptr<SQLiteDatabase>& handle, const std::string& path,
                   int busyTimeoutMs = SQLiteDatabase::kBusyTimeoutMs, bool claimed = false);
    // Whether the store just opened is the profile's own (StoreStamp's claim): false with why
    // when it is not. The first claim, config.db's, gives the profile its id; when config.db bore
    // no mark and had to be given a new id, the next store's mark (history.db's) names the
    // profile instead, and config.db takes it. Throws SQLiteException.
    bool ClaimOwnStore(SQLiteDatabase& db, std::string& why);
    // A store whose file was deleted, or replaced by another file, while the console ran: the
    // handle closes, a file that took its place is moved aside (kept, never written to), and
    // reopen makes a new one in its place (the store's tables in it). notice: what the operator
    // is to be told once what the console holds was written to it. True when a new file is open.
    bool RenewStore(std::unique_ptr<SQLiteDatabase>& handle, FileFate fate,
                    const std::function<void()>& reopen, std::string& notice);
    std::string ProfileFile(const std::string& name) const;
    // The stores are rollback-journal files: one another program switched to a write-ahead log
    // is switched back, its log played in while it is known to be the store's own.
    static void KeepRollbackJournal(SQLiteDatabase& db);
    // Writes every setting the console holds and the layout into config.db, as changes would.
    void SaveEverySetting();
    // The files SQLite keeps beside a database while it writes; they move with it.
    static const std::vector<std::string>& Companions();
    SecretCipher* Cipher();
    struct ClearAccountRow {
        int64_t id;
        std::string user;
        std::string password;
    };
    // Writes the clear passwords an older version left in table accounts back sealed.
    void SealClearAccountPasswords(const std::vector<ClearAccountRow>& rows);

    std::string baseFolder_;
    std::string profileFolder_;
    std::unique_ptr<WinConfig> config_;
    std::unique_ptr<CHistoryManager> history_;
    // Makes the contact store's Outlook import and directory search; outlives the store.
    std::unique_ptr<DirectoryLoaderFactory> loaderFactory_;
    std::unique_ptr<CContactStore> contacts_;
    std::unique_ptr<DialRules> dialRules_;
    int accountCount_ = 0;
    bool accountsRead_ = false;
    std::string loggedUser_;
    std::vector<ProfileAccount> accounts_;
    WinLayout layout_;
    std::unique_ptr<SQLiteDatabase> appDb_;
    std::unique_ptr<SQLiteDatabase> contactsDb_;
    std::unique_ptr<SQLiteDatabase> configDb_;
    std::unique_ptr<SQLiteDatabase> historyDb_;
    std::string voiceMailFolder_;
    std::string presenceFilePath_;
    MessageSink messageSink_;
    MessageSink noticeSink_;
    // The unreadable files the operator was told about in this run, each told once.
    std::set<std::string> toldUnreadable_;
    std::set<std::string> toldWritable_;
    std::map<std::string, std::string> openFailures_;
    LogStream* installedLog_ = nullptr;
    ProfileKeyStore::Backend keyBackend_ = ProfileKeyStore::Backend::Automatic;
    std::unique_ptr<SecretCipher> cipher_;
    bool keyUnavailable_ = false;
    // The profile's id, from config.db's mark; new: made in this run for a config.db without one.
    std::string profileId_;
    bool profileIdNew_ = false;
    // A lost config.db is being made anew: its saves do not look for it again.
    bool renewingConfig_ = false;
    bool holdReads_ = false;
    // A lock on history.db was logged; the tries that follow are not.
    bool historyLockLogged_ = false;
    std::string historyBusy_;
};
