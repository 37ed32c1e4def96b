/*
 * Forwards each settings call to the console's CCallManager, held by reference;
 * SetReconnectAttempts is the only method that chooses between two manager calls rather than
 * passing one straight on.
 */
#include "setup/CallManagerSettings.h"

#include "calls/CCallManager.h"

void CallManagerSettings::OnConfigChanged() {
    manager_.OnConfigChanged();
}

void CallManagerSettings::RefreshConfigCopy() {
    manager_.RefreshConfigCopy();
}

int CallManagerSettings::ConnectionState() const {
    return manager_.Connection().State();
}

void CallManagerSettings::EnableAutoReconnect() {
    manager_.EnableAutoReconnect();
}

void CallManagerSettings::MarkQuietDisconnect() {
    manager_.MarkQuietDisconnect();
}

// A count of 2 or more marks the manager as shutting down; any smaller count, including 0 or a
// negative one, resets its attempts instead. For example, 2 shuts down and 1 resets.
void CallManagerSettings::SetReconnectAttempts(int attempts) {
    if (attempts >= 2) {
        manager_.MarkShuttingDown();
    } else {
        manager_.ResetReconnectAttempts();
    }
}

void CallManagerSettings::Disconnect(bool byUser, bool exiting) {
    manager_.Disconnect(byUser, exiting);
}
