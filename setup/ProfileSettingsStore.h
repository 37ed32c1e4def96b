#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "setup/SettingsStore.h"

class WinProfile;

// The settings write-back's store: the signed-in profile with its settings, layout and contact
// store; refreshContacts has the contacts pane show its list again.
// GUI thread. A change written by WriteChange is committed on a thread of the store's own, on a
// connection of its own; toGui brings the answer back to the GUI thread (it may drop it when the
// GUI goes first). Without toGui the commit runs, and the answer comes, before WriteChange
// returns.
class ProfileSettingsStore final : public SettingsStore {
public:
    using ToGuiThread = std::function<void(std::function<void()>)>;

    ProfileSettingsStore(WinProfile& profile, std::function<void()> refreshContacts,
                         ToGuiThread toGui = {});
    // A commit under way is waited for.
    ~ProfileSettingsStore() override;

    WinConfig& Config() override;
    void WriteChange(const WinConfig& next,
                     std::function<void(const SettingsWriteAnswer&)> done) override;
    bool IsLdapPaneOn() const override;
    bool HasContactStore() const override;
    void ClearLdapSource() override;
    void ReloadLdap() override;

private:
    WinProfile& profile_;
    std::function<void()> refreshContacts_;
    ToGuiThread toGui_;
    // The commit of the change WriteChange handed off, while it runs or until it is joined.
    std::thread committer_;
    bool writing_ = false;
    // Answers that arrive after the store is gone are dropped.
    std::shared_ptr<ProfileSettingsStore*> self_;
};
