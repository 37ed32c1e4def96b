// Registration of the operator's line, the subscriptions and the watch list.
#include "calls/CCallManager.h"
#include "calls/watch/HudLine.h"

void CCallManager::OnSubscribed(Message&) {}
void CCallManager::OnExtList(Message&) {}
void CCallManager::OnExtListTimeout() {}

void CCallManager::Register() {}
void CCallManager::Unregister() {}
void CCallManager::RegisterWatchExtensions() {}
void CCallManager::OnSynchronize(const HudConfig&, const HudConfig&) {}

int CCallManager::RemoveOwnLine() {
    return 0;
}
