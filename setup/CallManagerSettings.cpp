#include "setup/CallManagerSettings.h"

#include "calls/CCallManager.h"
#include "store/WinConfig.h"

void CallManagerSettings::OnConfigChanged() {
    manager_.OnConfigChanged();
}

void CallManagerSettings::RefreshConfigCopy() {
    WinConfig* copy = manager_.GetConfig();
    const WinConfig* profile = manager_.GetProfileConfig();
    if (copy != nullptr && profile != nullptr) {
        *copy = *profile;
    }
}

int CallManagerSettings::ConnectionState() const {
    return manager_.Connection().State();
}

void CallManagerSettings::EnableAutoReconnect() {
    manager_.Connection().EnableAutoReconnect();
}

void CallManagerSettings::MarkQuietDisconnect() {
    manager_.Connection().MarkQuietDisconnect();
}

void CallManagerSettings::SetReconnectAttempts(int attempts) {
    if (attempts >= 2) {
        manager_.Connection().MarkShuttingDown();
    } else {
        manager_.Connection().ResetReconnectAttempts();
    }
}

void CallManagerSettings::Disconnect(bool byUser, bool exiting) {
    manager_.Disconnect(byUser, exiting);
}
