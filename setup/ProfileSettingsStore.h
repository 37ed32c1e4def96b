#pragma once

#include <functional>
#include <memory>

#include "setup/SettingsStore.h"

class SQLiteTransaction;
class WinProfile;

// The settings write-back's store: the signed-in profile with its settings, layout and contact
// store; refreshContacts has the contacts pane show its list again.
class ProfileSettingsStore final : public SettingsStore {
public:
    ProfileSettingsStore(WinProfile& profile, std::function<void()> refreshContacts);
    // A change begun and never committed is undone.
    ~ProfileSettingsStore() override;

    WinConfig& Config() override;
    void BeginChange() override;
    bool CommitChange() override;
    bool SaveRoutingSettings() override;
    bool SaveHudSettings() override;
    bool SaveWatchExtensionSettings() override;
    bool SaveLdapSettings() override;
    bool IsLdapPaneOn() const override;
    bool HasContactStore() const override;
    void ClearLdapSource() override;
    void ReloadLdap() override;

private:
    WinProfile& profile_;
    std::function<void()> refreshContacts_;
    // The change on config.db while one is open.
    // A save within the change failed: CommitChange takes the whole change back.
    bool Saved(bool saved);

    std::unique_ptr<SQLiteTransaction> change_;
    bool changeFailed_ = false;
};
