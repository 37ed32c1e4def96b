#pragma once

class WinConfig;

// The profile's side of the settings write-back: its settings, their saving operations, and the
// directory source that follows the directory settings. GUI thread.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual WinConfig& Config() = 0;
    // One OK is one change: the saves between BeginChange and CommitChange reach the file
    // together or not at all. CommitChange answers false when they did not.
    virtual void BeginChange() = 0;
    virtual bool CommitChange() = 0;
    // Each rewrites its table when its record is marked changed, clearing the mark.
    virtual bool SaveRoutingSettings() = 0;
    virtual bool SaveHudSettings() = 0;
    virtual bool SaveWatchExtensionSettings() = 0;
    virtual bool SaveLdapSettings() = 0;

    // The layout shows the directory pane.
    virtual bool IsLdapPaneOn() const = 0;
    virtual bool HasContactStore() const = 0;
    // Empties the directory source (when there is a contact store) and has the contacts pane
    // show its list again.
    virtual void ClearLdapSource() = 0;
    // Searches the directory again with the current settings.
    virtual void ReloadLdap() = 0;
};
