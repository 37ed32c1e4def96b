#include "setup/ProfileSettingsStore.h"

#include "base/WriteLog.h"
#include "store/CContactStore.h"
#include "store/SQLiteTransaction.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"

namespace {

constexpr int kLdapPane = 2;
constexpr int kLdapSource = 2;

}  // namespace

ProfileSettingsStore::ProfileSettingsStore(WinProfile& profile,
                                           std::function<void()> refreshContacts)
    : profile_(profile), refreshContacts_(std::move(refreshContacts)) {}

ProfileSettingsStore::~ProfileSettingsStore() = default;

WinConfig& ProfileSettingsStore::Config() {
    return *profile_.GetConfig();
}

void ProfileSettingsStore::BeginChange() {
    SQLiteDatabase* db = profile_.GetConfigDb();
    if (db == nullptr || change_) {
        return;
    }
    changeFailed_ = false;
    try {
        change_ = std::make_unique<SQLiteTransaction>(*db);
    } catch (const SQLiteException& e) {
        // Each save then keeps its own table whole, as it always does.
        WriteLog("[MAIN] The settings are saved table by table: %s\n", e.what());
    }
}

bool ProfileSettingsStore::Saved(bool saved) {
    if (!saved && change_) {
        changeFailed_ = true;
    }
    return saved;
}

bool ProfileSettingsStore::CommitChange() {
    if (!change_) {
        return true;
    }
    if (changeFailed_) {
        // One table that could not be saved takes the others back with it.
        WriteLog("[MAIN] The settings could not be stored: a table was not saved\n");
        change_.reset();
        changeFailed_ = false;
        return false;
    }
    try {
        change_->Commit();
        change_.reset();
        return true;
    } catch (const SQLiteException& e) {
        WriteLog("[MAIN] The settings could not be stored: %s\n", e.what());
        change_.reset();
        return false;
    }
}

bool ProfileSettingsStore::SaveRoutingSettings() {
    return Saved(Config().SaveRoutingSettings());
}

bool ProfileSettingsStore::SaveHudSettings() {
    return Saved(Config().SaveHudSettings());
}

bool ProfileSettingsStore::SaveWatchExtensionSettings() {
    return Saved(Config().SaveWatchExtensionSettings());
}

bool ProfileSettingsStore::SaveLdapSettings() {
    return Saved(Config().SaveLdapSettings());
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
