#include "calls/CCallManager.h"

#include <array>

#include "base/WriteLog.h"
#include "calls/CCallControl.h"
#include "calls/CallControlCodes.h"
#include "calls/CallEventHeader.h"
#include "calls/CallManagerListener.h"
#include "calls/CallRequests.h"
#include "calls/DialerServices.h"
#include "calls/EventRequests.h"
#include "calls/ShellServices.h"
#include "calls/watch/HudLine.h"
#include "platform/MessageLoop.h"
#include "platform/SoundPlayer.h"
#include "platform/StringTable.h"
#include "store/WinConfig.h"

namespace {

std::atomic<CCallManager*> g_manager{nullptr};

// The string ids of the error texts, indexed by CallRecord::errorCode.
constexpr std::array<uint32_t, CCallManager::kErrorTextCount> kErrorTextIds = {456, 457, 372,
                                                                               458, 459, 460};

// Sends the call requests through the manager's call control.
class CallControlRequests final : public CallRequests {
public:
    explicit CallControlRequests(CCallControl& control) : control_(control) {}

    bool CreateCall(uint64_t& callId, const std::string& originator, const std::string& destination,
                    const std::string& display, const std::string& second,
                    int serviceType) override {
        return control_.CreateCall(callId, originator, destination, display, second, serviceType);
    }
    bool CloseCall(uint64_t callId) override { return control_.CloseCall(callId); }
    bool TransferCall(uint64_t callId, const std::string& target,
                      const std::string& text) override {
        return control_.TransferCall(callId, target, text);
    }
    bool JoinCalls(uint64_t first, uint64_t second) override {
        return control_.JoinCalls(first, second);
    }
    bool UnjoinCalls(uint64_t first, uint64_t second) override {
        return control_.UnjoinCalls(first, second);
    }
    bool PlayMessage(uint64_t callId, const std::string& file, int16_t value) override {
        return control_.PlayMessage(callId, file, value);
    }
    bool HoldCall(uint64_t callId, bool hold) override {
        return control_.HoldCall(callId, hold ? 1 : 0);
    }
    bool RedirectCall(uint64_t callId, const std::string& target, const std::string& callerId,
                      const std::string& displayName) override {
        return control_.RedirectCall(callId, target, callerId, displayName);
    }
    bool GetActiveCalls(const std::string& extension) override {
        return control_.GetActiveCalls(extension);
    }
    bool GetCallGUID(uint64_t callId, std::string& guid, bool& timedOut) override {
        TransferError error = TransferError::NoError;
        const bool got = control_.GetCallGUID(callId, guid, error);
        timedOut = error == TransferError::TimedOut;
        return got;
    }

private:
    CCallControl& control_;
};

}  // namespace

const std::string& CCallManager::ErrorText(int32_t code) const {
    // A code outside the table shows the generic text rather than reading past it.
    if (code < 0 || code >= kErrorTextCount) {
        return errorTexts_[kErrorTextCount - 1];
    }
    return errorTexts_[static_cast<size_t>(code)];
}

CCallManager::CCallManager(Clock& clock)
    : clock_(clock), calls_([this]() { OnCallTableEmptied(); }) {
    for (auto& event : commandEvents_) {
        event = Event::Create(true, true);
    }
    for (size_t i = 0; i < errorTexts_.size(); ++i) {
        errorTexts_[i] = strings::Load(kErrorTextIds[i]);
    }
}

CCallManager::~CCallManager() {
    if (window_) {
        window_->Destroy();
    }
    std::list<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(workersMutex_);
        workers.swap(workers_);
    }
    for (auto& worker : workers) {
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
    CCallManager* self = this;
    g_manager.compare_exchange_strong(self, nullptr);
    callControl_.reset();
}

void CCallManager::LaunchWorker(std::function<void()> work) {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), done]() {
        work();
        done->store(true);
    });
    workers_.push_back({std::move(thread), std::move(done)});
}

void CCallManager::StartGuidWorker(uint64_t callId) {
    std::lock_guard<std::mutex> lock(workersMutex_);
    LaunchWorker([this, callId]() { GuidThread(this, callId); });
}

void CCallManager::GuidThread(CCallManager* manager, uint64_t callId) {
    WriteLog("[CM] GetCallGUid: %llu", LogId(callId));
    std::string guid;
    bool timedOut = false;
    if (manager->Requests().GetCallGUID(callId, guid, timedOut)) {
        if (guid.size() > 99) {
            guid.resize(99);
        }
        CallLock record(manager->calls_.FindCallRecord(callId));
        if (record) {
            record->callGuid = guid;
            record.Reset();
            WriteLog("[CM] GUID received: %s  %llu", guid.c_str(), LogId(callId));
        } else {
            WriteLog("[CM] GetCallGUID: call not found %llu. %s", LogId(callId), guid.c_str());
        }
    } else {
        WriteLog("[CM] Failed to get GUID: %llu. Timeout: %d", LogId(callId), timedOut ? 1 : 0);
    }
}

CCallManager* CCallManager::Instance() {
    return g_manager.load();
}

bool CCallManager::Create(MessageLoop& loop, ShellServices& shell, WinConfig& profileConfig) {
    loop_ = &loop;
    shell_ = &shell;
    profileConfig_ = &profileConfig;
    window_ = std::make_unique<MessageTarget>(
        loop, [this](Message& message) { return HandleMessage(message); });
    if (!window_->Handle().IsValid()) {
        WriteLog("[CM] Can't create message window");
        return false;
    }
    callControl_ = std::make_unique<CCallControl>(window_->Handle(), 0, clock_);
    ownRequests_ = std::make_unique<CallControlRequests>(*callControl_);
    requests_ = ownRequests_.get();
    config_ = std::make_unique<WinConfig>(profileConfig);
    g_manager.store(this);
    const HudConfig& hud = profileConfig.GetHudConfig();
    WriteLog("[CM] IP:%s Port:%d User:%s ", hud.serverAddress.c_str(), hud.serverPort,
             hud.username.c_str());
    return true;
}

void CCallManager::SetRequests(CallRequests* requests) {
    requests_ = requests != nullptr ? requests : ownRequests_.get();
}

void CCallManager::DestroyWindow() {
    Unregister();
    if (window_) {
        window_->Destroy();
    }
}

TargetHandle CCallManager::Handle() const {
    return window_ ? window_->Handle() : TargetHandle();
}

DialerServices& CCallManager::Dialer() const {
    return shell_->Dialer();
}

CardViewServices& CCallManager::CardView() const {
    return shell_->CardView();
}

// ---- registration and the watch list ----

HudLine* CCallManager::FindLine(int32_t lineId) {
    return registration_.FindLine(lineId);
}

int CCallManager::Register() {
    return registration_.Register();
}

int CCallManager::Unregister() {
    return registration_.Unregister();
}

int CCallManager::RegisterWatchExtensions() {
    return registration_.RegisterWatchExtensions();
}

void CCallManager::OnNotifyExtList(int32_t lineId, const std::vector<ExtListEntry>& entries) {
    registration_.OnNotifyExtList(lineId, entries);
}

void CCallManager::UpdateExtensionList(const std::vector<ExtListEntry>& entries) {
    registration_.UpdateExtensionList(entries);
}

void CCallManager::OnSynchronize(const HudConfig& oldConfig, const HudConfig& newConfig) {
    registration_.OnSynchronize(oldConfig, newConfig);
}

void CCallManager::RemovePhone(WatchedPhone& phone) {
    registration_.RemovePhone(phone);
}

void CCallManager::RenameCard(WatchedPhone& phone, const std::string& name, bool restore) {
    registration_.RenameCard(phone, name, restore);
}

uint64_t CCallManager::SendIM(const std::string& number, const std::string& body,
                              const std::string& type, const std::string& subtype) {
    return events_.SendIM(number, body, type, subtype);
}

int CCallManager::RemoveOwnLine() {
    return registration_.RemoveOwnLine();
}

void CCallManager::SubscribePhone(WatchedPhone& phone, bool presence) {
    registration_.SubscribePhone(phone, presence);
}

WatchedPhone* CCallManager::FindLinePhone(HudLine& line, const std::string& extension) {
    return WatchListRegistration::FindLinePhone(line, extension);
}

void CCallManager::OnDliagInfoNotify(int32_t lineId, const std::string& extension,
                                     const std::vector<DialogInfo>& dialogs) {
    registration_.OnDliagInfoNotify(lineId, extension, dialogs);
}

void CCallManager::OnPresenceChanged(int32_t lineId, const std::string& extension,
                                     const std::vector<PresenceItem>& items) {
    registration_.OnPresenceChanged(lineId, extension, items);
}

void CCallManager::OnCallTableEmptied() {
    activeCalls_.Clear();
    if (shell_ != nullptr) {
        Dialer().SetActiveGuiID(0);
    }
}

int64_t CCallManager::HandleMessage(Message& message) {
    auto callId = [&message]() -> uint64_t {
        const CallEventHeader* header = message.header.Get<CallEventHeader>();
        return header != nullptr ? header->id : 0;
    };
    switch (message.code) {
        case WM_CC_CALL_ARRIVED:
            events_.OnCallArrived(message);
            break;
        case WM_CC_CALL_STATE_CHANGED:
            legs_.OnCallStateChanged(callId(), static_cast<int32_t>(message.lParam));
            break;
        case WM_CC_MESSAGE_PLAYED:
            events_.OnMessagePlayed(message);
            break;
        case WM_CC_DTMF_DETECTED:
            events_.OnDtmfDetected(message);
            break;
        case WM_CC_REQUEST_FAILED:
            events_.OnRequestFailed(message);
            break;
        case WM_CC_DISCONNECTED:
            OnDisconnected(static_cast<int32_t>(message.wParam));
            break;
        case WM_CC_CONNECTED:
            OnConnected();
            break;
        case WM_CC_MAIL_ARRIVED:
            break;
        case WM_CC_SUBSCRIBED:
            registration_.OnSubscribed(message);
            break;
        case WM_CC_DTMF_INJECTED:
            events_.OnDtmfInjected(message);
            break;
        case WM_CC_CDR_ARRIVED:
            events_.OnCdrArrived(message);
            break;
        case WM_CC_DIALOG_ARRIVED:
            registration_.OnDialog(message);
            break;
        case WM_CC_CALL_ORIGINATED:
            break;
        case WM_CC_EXT_LIST:
            registration_.OnExtList(message);
            break;
        case WM_CC_CALL_ERROR:
            legs_.OnCallError(callId(), static_cast<int32_t>(message.lParam));
            break;
        case WM_CC_CALL_ORIGINATED_EX:
            events_.OnCallOriginatedEx(message);
            break;
        case WM_CC_CALLS_LIST:
            events_.OnCallsListArrived(message);
            break;
        case WM_CC_CALL_SPLIT:
            events_.OnCallSplit(message);
            break;
        case WM_CC_PRESENCE:
            registration_.OnPresence(message);
            break;
        case WM_CC_IM_ARRIVED:
            events_.OnImArrived(message);
            break;
        case WM_CC_IM_RESPONSE:
            events_.OnImResponse(message);
            break;
        case WM_CC_FILE_LIST:
            OnFileListReceived(message);
            break;
        case WM_CC_MWI_LIST:
            events_.OnMwiList(message);
            break;
        case WM_CC_VM_LIST:
            OnVoiceMailList(message);
            break;
        case WM_CC_SD_FILE_READY:
            OnSpeedDialFileReady(message);
            break;
        case WM_CC_CALL_PARKED:
            events_.OnCallParked(message);
            break;
        case WM_CC_CALL_HELD:
            events_.OnCallHeld(message);
            break;
        case WM_CC_PRESENCE_FILE_READY:
            OnPresenceFileReady(message);
            break;
        case WM_CC_CUSTOM_STATUS:
            registration_.OnCustomStatus(message);
            break;
        case MM_MCINOTIFY:
            OnMciNotify(message.wParam, static_cast<uint32_t>(message.lParam));
            break;
        case WM_TIMER:
            OnTimer(static_cast<uint32_t>(message.wParam));
            break;
        default:
            break;
    }
    // Whatever a handler left in the message is freed with it.
    return 0;
}

void CCallManager::OnTimer(uint32_t id) {
    window_->KillTimer(id);
    switch (id) {
        case kTimerExtList:
            registration_.OnExtListTimeout();
            break;
        case kTimerSignOut:
        case kTimerSignOutShutdown:
            StartSignOut();
            break;
        case kTimerReconnect:
            if (connection_.IsDisconnected() && !Shell().IsClosing()) {
                reconnectAfterDisconnect_ = false;
                Connect();
            }
            break;
        case kTimerTransferDone:
            legs_.OnTransferDoneTimer();
            break;
        case kTimerServiceCall:
            if (pendingServiceCall_ != 0) {
                GetActiveCalls();
            }
            break;
        default:
            break;
    }
}
