// Placing and controlling calls, and the active-call list.
#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "calls/CallRequests.h"
#include "calls/DialerServices.h"

bool CCallManager::MakeCall(bool, const std::string&, const std::string&, int32_t) {
    return false;
}
bool CCallManager::CallRemoteParty(CallRecord&) {
    return false;
}
void CCallManager::MakeIndirectCall(CallRecord&) {}
int CCallManager::InterceptCall(uint64_t) {
    return 1;
}
int CCallManager::ParkCall(int32_t, const std::string&) {
    return 0;
}
void CCallManager::TransferCall(CallRecord&, const std::string&, int32_t) {}
void CCallManager::CancelTransfer(CallRecord&) {}
int CCallManager::CloseCall(uint64_t, int32_t& guiId) {
    guiId = 0;
    return 0;
}
bool CCallManager::GetActiveCalls() {
    return false;
}
void CCallManager::AddActiveCall(uint64_t) {}
void CCallManager::SetActiveCall(uint64_t) {}
void CCallManager::RemoveActiveCall(uint64_t) {}
bool CCallManager::CheckPendingServiceCall(const ActiveCallInfoList&) {
    return false;
}
