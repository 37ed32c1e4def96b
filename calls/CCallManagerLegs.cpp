// The leg-state machine.
#include "base/WriteLog.h"
#include "calls/CCallManager.h"

// These three handlers have empty bodies and change no state when called.
void CCallManager::OnCallStateChanged(uint64_t, int32_t) {}
void CCallManager::OnCallError(uint64_t, int32_t) {}
void CCallManager::OnTransferDoneTimer() {}
