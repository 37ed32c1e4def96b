#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/ProfileAccount.h"
#include "store/WinLayout.h"

class LogStream;
class SQLiteDatabase;
class WinConfig;
class CHistoryManager;
class CContactStore;
class DialRules;

// One user profile: the base folder with application.db (the accounts), the signed-in account's
// profile folder with config.db, history.db and contacts.db, and the stores that keep the
// profile's data in memory. Made once at start-up, used on the GUI thread only.
class WinProfile {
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

    int GetAccounts();
    void ReadAccounts();
    bool LoadProfile();
    bool OpenLoggedProfile();
    bool CreateProfile(const ProfileAccount& account);
    void CreateConfigTables(bool reset);
    void CreateHistoryTables(bool reset);
    void ResetContactsTables(bool reset);
    bool CreateAppSettings();
    bool LoadAppSettings();
    bool SaveAppSettings();

    std::string GetVoiceMailFolder() const { return voiceMailFolder_; }
    const std::string& GetPresenceFilePath() const { return presenceFilePath_; }
    const std::string& GetProfileFolder() const { return profileFolder_; }
    const std::string& GetBaseFolder() const { return baseFolder_; }
    int GetAccountCount() const { return accountCount_; }
    const std::string& GetLoggedUser() const { return loggedUser_; }
    const std::vector<ProfileAccount>& GetAccountList() const { return accounts_; }

    WinConfig* GetConfig() const { return config_.get(); }
    CHistoryManager* GetHistoryManager() const { return history_.get(); }
    CContactStore* GetContactStore() const { return contacts_.get(); }
    DialRules* GetDialRules() const { return dialRules_.get(); }
    WinLayout& GetLayout() { return layout_; }
    const WinLayout& GetLayout() const { return layout_; }

    // The database handles; none while the file is not open.
    SQLiteDatabase* GetAppDb() const { return appDb_.get(); }
    SQLiteDatabase* GetContactsDb() const { return contactsDb_.get(); }
    SQLiteDatabase* GetConfigDb() const { return configDb_.get(); }
    SQLiteDatabase* GetHistoryDb() const { return historyDb_.get(); }

    // The folder name of an account: the user name, with every character that could lead out of
    // the base folder ('/', '\', NUL, a name "." or "..", an empty name) and '%' itself written as
    // %XX, so two user names never share a folder and none leaves the base folder.
    static std::string ProfileFolderName(const std::string& user);

private:
    void ShowMessage(const std::string& text);
    // Opens the file into handle when the handle is still empty; throws SQLiteException.
    void OpenDatabase(std::unique_ptr<SQLiteDatabase>& handle, const std::string& path);
    std::string ProfileFile(const std::string& name) const;

    std::string baseFolder_;
    std::string profileFolder_;
    std::unique_ptr<WinConfig> config_;
    std::unique_ptr<CHistoryManager> history_;
    std::unique_ptr<CContactStore> contacts_;
    std::unique_ptr<DialRules> dialRules_;
    int accountCount_ = 0;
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
    LogStream* installedLog_ = nullptr;
};
