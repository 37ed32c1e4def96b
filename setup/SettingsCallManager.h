#pragma once

// What the settings write-back tells the call manager. GUI thread.
class SettingsCallManager {
public:
    virtual ~SettingsCallManager() = default;

    // Reconnects when the profile's connection settings differ from those in use, or brings a
    // connected console's cards in line with the watched list. Saves nothing: the write-back has
    // stored the settings before.
    virtual void OnConfigChanged() = 0;
    // The manager's own copy of the settings becomes the profile's.
    virtual void RefreshConfigCopy() = 0;
    // ConnectionState: 3 connected.
    virtual int ConnectionState() const = 0;
    virtual void EnableAutoReconnect() = 0;
    // The next disconnect passes without a notice.
    virtual void MarkQuietDisconnect() = 0;
    // 1: a lost link shows its notice; 2: it does not.
    virtual void SetReconnectAttempts(int attempts) = 0;
    virtual void Disconnect(bool byUser, bool exiting) = 0;
};
