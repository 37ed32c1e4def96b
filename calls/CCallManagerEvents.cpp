// Call events, instant messages, registration, the watch list, watch events, files, voice mail
// and sounds of the call manager.
#include "calls/CCallManager.h"

#include "calls/watch/HudLine.h"

void CCallManager::OnCallArrivedMessage(Message&) {}
void CCallManager::OnMessagePlayed(Message&) {}
void CCallManager::OnDtmfDetected(Message&) {}
void CCallManager::OnRequestFailed(Message&) {}
void CCallManager::OnSubscribed(Message&) {}
void CCallManager::OnDtmfInjected(Message&) {}
void CCallManager::OnCdrArrived(Message&) {}
void CCallManager::OnDialogArrived(Message&) {}
void CCallManager::OnExtList(Message&) {}
void CCallManager::OnCallOriginatedEx(Message&) {}

void CCallManager::OnCallsListArrived(Message& message) {
    const ActiveCallInfoList* calls = message.payload.Get<ActiveCallInfoList>();
    if (calls != nullptr && CheckPendingServiceCall(*calls)) {
        return;
    }
}

void CCallManager::OnCallSplit(Message&) {}
void CCallManager::OnPresence(Message&) {}
void CCallManager::OnImArrived(Message&) {}
void CCallManager::OnImResponse(Message&) {}
void CCallManager::OnFileListReceived(Message&) {}
void CCallManager::OnMwiList(Message&) {}
void CCallManager::OnVoiceMailList(Message&) {}
void CCallManager::OnSpeedDialFileReady(Message&) {}
void CCallManager::OnCallParked(Message&) {}
void CCallManager::OnCallHeld(Message&) {}
void CCallManager::OnPresenceFileReady(Message&) {}
void CCallManager::OnCustomStatus(Message&) {}
void CCallManager::OnExtListTimeout() {}
void CCallManager::RunFileCommand(CommandRecord&) {}

void CCallManager::Register() {}
void CCallManager::Unregister() {}
void CCallManager::RegisterWatchExtensions() {}
void CCallManager::OnSynchronize(const HudConfig&, const HudConfig&) {}

int CCallManager::RemoveOwnLine() {
    return 0;
}
