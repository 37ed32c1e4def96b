#include "setup/ProfileSettingsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/WriteLog.h"
#include "contacts/CContactStore.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "store/SQLiteTransaction.h"

namespace {

// Why the change did not reach the file, as the operator is told it: SQLite calls a file whose
// folder went away "a readonly database" or "unable to open", so the folder is asked first.
std::string FailureReason(const std::string& path, const std::string& description) {
    const size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 && errno == ENOENT) {
        return strings::Load(StringId::kFolderGoneReason, {folder});
    }
    return description;
}

constexpr int kLdapPane = 2;
constexpr int kLdapSource = 2;

}  // namespace

ProfileSettingsStore::ProfileSettingsStore(WinProfile& profile,
                                           std::function<void()> refreshContacts, ToGuiThread toGui)
    : profile_(profile),
      refreshContacts_(std::move(refreshContacts)),
      toGui_(std::move(toGui)),
      self_(std::make_shared<ProfileSettingsStore*>(this)) {}

ProfileSettingsStore::~ProfileSettingsStore() {
    if (committer_.joinable()) {
        committer_.join();
    }
}

void ProfileSettingsStore::WriteChange(const WinConfig& next,
                                       std::function<void(const SettingsWriteAnswer&)> done) {
    SettingsWriteAnswer answer;
    // A config.db deleted or replaced meanwhile is made anew first: the change goes into the
    // profile's own file, never into one that took its name.
    SQLiteDatabase* db = profile_.GetConfigDbInItsFile();
    answer.file = db != nullptr ? db->Path() : profile_.GetProfileFolder() + "/config.db";
    if (db == nullptr || writing_) {
        const std::string notOpen = profile_.OpenFailure(answer.file);
        answer.reason =
            db == nullptr
                ? FailureReason(answer.file, notOpen.empty()
                                                 ? strings::Load(StringId::kNotOpenedReason)
                                                 : notOpen)
                : "another change is being saved";
        WriteLog("[MAIN] The settings could not be stored: %s\n", answer.reason.c_str());
        done(answer);
        return;
    }
    if (committer_.joinable()) {
        committer_.join();
    }
    // A connection of the change's own: its commit may then wait for the disk on another thread
    // while the GUI thread goes on using the profile's connection.
    std::unique_ptr<SQLiteDatabase> connection;
    try {
        connection = std::make_unique<SQLiteDatabase>(db->Path(), SQLITE_OPEN_READWRITE);
        if (connection->FileKey() != db->FileKey()) {
            throw SQLiteException(strings::Load(StringId::kTookThePlace), SQLITE_CANTOPEN);
        }
        connection->Execute("BEGIN IMMEDIATE;");
        WinConfig writing(next);
        writing.GetHudConfig().initialSetup = next.GetHudConfig().initialSetup;
        writing.UseDatabase(connection.get());
        writing.WriteChangedTables(*connection);
    } catch (const SQLiteException& e) {
        WriteLog("[MAIN] The settings could not be stored: %s\n", e.what());
        // Closing the connection takes back what the change wrote.
        connection.reset();
        answer.reason = FailureReason(answer.file, e.Description());
        done(answer);
        return;
    }
    auto commit = [connection = std::move(connection), answer]() mutable {
        try {
            connection->Execute("COMMIT;");
            answer.saved = true;
        } catch (const SQLiteException& e) {
            WriteLog("[MAIN] The settings could not be stored: %s\n", e.what());
            answer.reason = FailureReason(answer.file, e.Description());
        }
        connection.reset();
        return answer;
    };
    if (!toGui_) {
        done(commit());
        return;
    }
    writing_ = true;
    committer_ = std::thread([this, commit = std::move(commit), done = std::move(done),
                              self = std::weak_ptr<ProfileSettingsStore*>(self_)]() mutable {
        const SettingsWriteAnswer answer = commit();
        toGui_([self, answer, done = std::move(done)] {
            const std::shared_ptr<ProfileSettingsStore*> store = self.lock();
            if (!store) {
                return;
            }
            (*store)->writing_ = false;
            done(answer);
        });
    });
}

WinConfig& ProfileSettingsStore::Config() {
    return *profile_.GetConfig();
}

bool ProfileSettingsStore::IsLdapPaneOn() const {
    return profile_.GetLayout().IsPaneOn(kLdapPane) != 0;
}

bool ProfileSettingsStore::HasContactStore() const {
    return profile_.GetContactStore() != nullptr;
}

void ProfileSettingsStore::ClearLdapSource() {
    if (CContactStore* contacts = profile_.GetContactStore()) {
        contacts->ClearSource(kLdapSource);
    }
    if (refreshContacts_) {
        refreshContacts_();
    }
}

void ProfileSettingsStore::ReloadLdap() {
    if (CContactStore* contacts = profile_.GetContactStore()) {
        contacts->ReloadLdap(1);
    }
}
