#pragma once

#include <functional>
#include <string>

class WinConfig;

// Whether a change of the settings reached the file; when it did not, which file and why, in the
// words the operator is shown.
struct SettingsWriteAnswer {
    bool saved = false;
    std::string file;
    std::string reason;
};

// The profile's side of the settings write-back: its settings, their saving operations, and the
// directory source that follows the directory settings. GUI thread.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual WinConfig& Config() = 0;
    // The sheet's OK: every record of next marked changed is written in one transaction, and the
    // wait for the disk happens away from the GUI thread; done runs later on the GUI thread with
    // the answer. The profile's settings in memory stay as they are. One change at a time: a
    // second while one is being written is answered not saved.
    virtual void WriteChange(const WinConfig& next,
                             std::function<void(const SettingsWriteAnswer&)> done) = 0;

    // The layout shows the directory pane.
    virtual bool IsLdapPaneOn() const = 0;
    virtual bool HasContactStore() const = 0;
    // Empties the directory source (when there is a contact store) and has the contacts pane
    // show its list again.
    virtual void ClearLdapSource() = 0;
    // Searches the directory again with the current settings.
    virtual void ReloadLdap() = 0;
};
