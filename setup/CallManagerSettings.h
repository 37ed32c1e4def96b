/*
 * Declares the SettingsCallManager that the settings write-back drives, backed by a CCallManager
 * it does not own.
 */
#pragma once

#include "setup/SettingsCallManager.h"

class CCallManager;

// The settings write-back's call manager: the console's own.
class CallManagerSettings final : public SettingsCallManager {
public:
    explicit CallManagerSettings(CCallManager& manager) : manager_(manager) {}

    void OnConfigChanged() override;
    void RefreshConfigCopy() override;
    int ConnectionState() const override;
    void EnableAutoReconnect() override;
    void MarkQuietDisconnect() override;
    void SetReconnectAttempts(int attempts) override;
    void Disconnect(bool byUser, bool exiting) override;

private:
    // This is a reference, not an owned object, so the manager must outlive this object.
    CCallManager& manager_;
};
