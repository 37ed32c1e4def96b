#include "setup/ProfileSettingsStore.h"

#include "store/CContactStore.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"

namespace {

constexpr int kLdapPane = 2;
constexpr int kLdapSource = 2;

}  // namespace

ProfileSettingsStore::ProfileSettingsStore(WinProfile& profile,
                                           std::function<void()> refreshContacts)
    : profile_(profile), refreshContacts_(std::move(refreshContacts)) {}

WinConfig& ProfileSettingsStore::Config() {
    return *profile_.GetConfig();
}

bool ProfileSettingsStore::SaveRoutingSettings() {
    return Config().SaveRoutingSettings();
}

bool ProfileSettingsStore::SaveHudSettings() {
    return Config().SaveHudSettings();
}

bool ProfileSettingsStore::SaveWatchExtensionSettings() {
    return Config().SaveWatchExtensionSettings();
}

bool ProfileSettingsStore::SaveLdapSettings() {
    return Config().SaveLdapSettings();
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
