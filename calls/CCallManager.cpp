/*
 * Dispatches the exchange client's call-control messages and timers to the call events, the
 * leg-state machine and the registration. It also keeps the worker threads. The constructor gives
 * the shared state its event sender. Create then makes the message target on the GUI loop, builds
 * the call control on that target's handle and gives the state its call sender. GUID and command
 * workers are tracked under workersMutex_, reaped when a new one starts and joined by the
 * destructor once their waits are cancelled. CDR and IM bursts are handed on a piece per posted
 * end code, so other queued messages run in between.
 */
#include "calls/CCallManager.h"

#include <array>
#include <chrono>

#include "base/WriteLog.h"
#include "callcontrol/CCallControl.h"
#include "callcontrol/CallControlCodes.h"
#include "callcontrol/CallEventHeader.h"
#include "calls/CallControlSenders.h"
#include "calls/CallManagerListener.h"
#include "calls/CallRequests.h"
#include "calls/DialerServices.h"
#include "calls/EventRequests.h"
#include "calls/ShellServices.h"
#include "platform/MessageLoop.h"
#include "platform/SoundPlayer.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

CCallManager::CCallManager(Clock& clock)
    : state_(clock, *this),
      ownEventRequests_(std::make_unique<CallControlEventRequests>(callControl_)) {
    // The state has an event sender from construction on. Its call sender exists only once Create
    // has made the call control.
    state_.SetEventRequests(*ownEventRequests_);
    // Every command gets its event here, so WaitForCommands and the workers never meet an empty
    // slot.
    for (auto& event : commandEvents_) {
        event = Event::Create(true, true);
    }
}

CCallManager::~CCallManager() {
    // The window goes first, so no message or timer reaches HandleMessage while the parts are torn
    // down.
    if (window_) {
        window_->Destroy();
    }
    // Every wait of a worker is woken, so the joins below are prompt.
    workerLinks_.CancelAll();
    if (callControl_ && callControl_->GetClient() != nullptr) {
        callControl_->GetClient()->Cancel();
    }
    // Workers are taken out under the lock and joined outside it, so a finishing worker that still
    // takes workersMutex_ cannot block the join.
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
    // The call control is released only after every worker has been joined, since workers use its
    // requests.
    callControl_.reset();
}

void CCallManager::LaunchWorker(std::function<void()> work) {
    // Reaps finished workers. A set flag is the thread's last act, so these joins return at once.
    // For example, with three workers of which one is done, that one is joined and erased and two
    // stay.
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    // The flag is shared, so the list entry and the thread each hold it whichever ends first.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), done]() {
        work();
        done->store(true);
    });
    workers_.push_back({std::move(thread), std::move(done)});
}

void CCallManager::StartGuidWorker(uint64_t callId) {
    std::lock_guard<std::mutex> lock(workersMutex_);
    LaunchWorker([this, callId]() { GuidThread(callId); });
}

// Runs on a worker thread. It writes the GUID into the call record only under that record's guard,
// and nothing else of the manager.
void CCallManager::GuidThread(uint64_t callId) {
    WriteLog("[CM] GetCallGUid: %llu", LogId(callId));
    std::string guid;
    bool timedOut = false;
    if (state_.Requests().GetCallGUID(callId, guid, timedOut)) {
        // The GUID is capped at 99 characters: a 150-character reply keeps its first 99.
        if (guid.size() > 99) {
            guid.resize(99);
        }
        CallLock record(state_.Calls().FindCallRecord(callId));
        if (record) {
            record->callGuid = guid;
            // The guard is released before logging, so the record is not held during the write.
            record.Reset();
            WriteLog("[CM] GUID received: %s  %llu", guid.c_str(), LogId(callId));
        } else {
            WriteLog("[CM] GetCallGUID: call not found %llu. %s", LogId(callId), guid.c_str());
        }
    } else {
        WriteLog("[CM] Failed to get GUID: %llu. Timeout: %d", LogId(callId), timedOut ? 1 : 0);
    }
}

bool CCallManager::Create(MessageLoop& loop, ShellServices& shell, WinConfig& profileConfig) {
    loop_ = &loop;
    // The window is made before the call control, whose constructor takes the window's handle as
    // the target it reports to.
    state_.Wire(shell, profileConfig);
    window_ = std::make_unique<MessageTarget>(
        loop, [this](Message& message) { return HandleMessage(message); });
    if (!window_->Handle().IsValid()) {
        WriteLog("[CM] Can't create message window");
        // On failure callControl_ and ownRequests_ stay null, so a later SetRequests(nullptr)
        // leaves the current sender in place.
        return false;
    }
    callControl_ = std::make_unique<CCallControl>(window_->Handle(), 0, state_.GetClock());
    ownRequests_ = std::make_unique<CallControlRequests>(*callControl_);
    // Replaces any sender a test set before Create.
    state_.SetRequests(*ownRequests_);
    const HudConfig& hud = profileConfig.GetHudConfig();
    if (hud.IsSetUp()) {
        WriteLog("[CM] IP:%s Port:%d User:%s ", hud.serverAddress.c_str(), hud.serverPort,
                 hud.username.c_str());
    } else {
        // The built-in defaults are no server of the operator's: naming them would suggest they
        // are dialled.
        WriteLog(
            "[CM] No server is set up: nothing is dialled until the wizard or the settings "
            "name one\n");
    }
    return true;
}

void CCallManager::SetRequests(CallRequests* requests) {
    // Before Create there is no own call sender, so null changes nothing then.
    if (requests != nullptr) {
        state_.SetRequests(*requests);
    } else if (ownRequests_) {
        state_.SetRequests(*ownRequests_);
    }
}

void CCallManager::SetEventRequests(EventRequests* requests) {
    // ownEventRequests_ exists from construction, so null can always fall back to it.
    state_.SetEventRequests(requests != nullptr ? *requests : *ownEventRequests_);
}

void CCallManager::DestroyWindow() {
    // Registrations are cancelled before the window is destroyed; window_ itself is kept, so
    // Handle() still asks it.
    Unregister();
    if (window_) {
        window_->Destroy();
    }
}

// Without a window an empty handle is returned.
TargetHandle CCallManager::Handle() const {
    return window_ ? window_->Handle() : TargetHandle();
}

void CCallManager::SetTimer(uint32_t id, uint32_t ms) {
    if (window_) {
        // Timers fire once; OnTimer also kills each one before acting on it.
        window_->SetTimer(id, std::chrono::milliseconds(ms), TimerMode::Once);
    }
}

void CCallManager::KillTimer(uint32_t id) {
    if (window_) {
        window_->KillTimer(id);
    }
}

int64_t CCallManager::HandleMessage(Message& message) {
    // A message without a call-event header yields call id 0.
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
            // The refusal code is stored before OnDisconnected runs, so the disconnect handling
            // can read it.
            state_.Connection().SetSecureRefusal(static_cast<int32_t>(message.lParam));
            OnDisconnected(static_cast<int32_t>(message.wParam));
            break;
        case WM_CC_CONNECTED:
            OnConnected();
            break;
        // Mail and plain originate notices need no handling.
        case WM_CC_MAIL_ARRIVED:
            break;
        case WM_CC_SUBSCRIBED:
            registration_.OnSubscribed(message);
            break;
        case WM_CC_DTMF_INJECTED:
            events_.OnDtmfInjected(message);
            break;
        case WM_CC_CDR_ARRIVED:
            OnBurstEvent(events_.OnCdrArrived(message), WM_CC_CDR_BURST_END,
                         [this] { return events_.OnCdrBurstEnd(); });
            break;
        case WM_CC_CDR_BURST_END:
            OnBurstEnd(WM_CC_CDR_BURST_END, [this] { return events_.OnCdrBurstEnd(); });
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
            OnBurstEvent(events_.OnImArrived(message), WM_CC_IM_BURST_END,
                         [this] { return events_.OnImBurstEnd(); });
            break;
        case WM_CC_IM_BURST_END:
            OnBurstEnd(WM_CC_IM_BURST_END, [this] { return events_.OnImBurstEnd(); });
            break;
        case WM_CC_IM_RESPONSE:
            events_.OnImResponse(message);
            break;
        case WM_CC_IM_TAKEN:
            events_.OnImTaken(message);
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
        // The MCI device id travels in lParam, the notice in wParam.
        case MM_MCINOTIFY:
            OnMciNotify(message.wParam, static_cast<uint32_t>(message.lParam));
            break;
        case WM_TIMER:
            OnTimer(static_cast<uint32_t>(message.wParam));
            break;
        default:
            break;
    }
    // Whatever the message did to the calls, the cards learn here whom the operator holds aside.
    registration_.FollowHeldAside();
    // Whatever a handler left in the message is freed with it.
    return 0;
}

void CCallManager::OnBurstEvent(bool first, MessageCode endCode,
                                const std::function<bool()>& handOn) {
    // Only a burst's first event starts the chain by posting endCode. When there is no window or
    // the post is refused, the whole burst is handed on here at once.
    if (first && !(window_ && window_->Handle().Post(endCode))) {
        while (handOn()) {
        }
    }
}

void CCallManager::OnBurstEnd(MessageCode endCode, const std::function<bool()>& handOn) {
    // Hands one piece on per end code. The loop stops once nothing is left, or once the repost
    // succeeded so the next piece waits its turn; with a refused post it drains everything. For
    // example, 3 pieces with posts working take 3 end-code messages.
    while (handOn() && !(window_ && window_->Handle().Post(endCode))) {
    }
}

void CCallManager::OnTimer(uint32_t id) {
    // Killing first means a handler may set the same timer again without it being cancelled
    // afterwards.
    KillTimer(id);
    switch (id) {
        case kTimerExtList:
            registration_.OnExtListTimeout();
            break;
        case kTimerReleaseExtList:
            registration_.ReleaseTakenList();
            break;
        case kTimerRegisterWatch:
            registration_.RegisterPendingWatch();
            break;
        case kTimerSignOut:
        case kTimerSignOutShutdown:
            StartSignOut();
            break;
        case kTimerReconnect:
            // Reconnects only if the link is still down and the shell is not closing. A settings
            // change's pending reconnect is thereby consumed.
            if (Connection().IsDisconnected() && !state_.Shell().IsClosing()) {
                reconnectAfterDisconnect_ = false;
                Connect();
            }
            break;
        case kTimerTransferDone:
            legs_.OnTransferDoneTimer();
            break;
        case kTimerServiceCall:
            // The pending service call is retried by asking for the active calls again.
            if (state_.PendingServiceCall() != 0) {
                GetActiveCalls();
            }
            break;
        default:
            break;
    }
}

void CCallManager::UpdateOnlineStatus(const std::string& extension, const std::string& status) {
    state_.EventRequestsSender().UpdateOnlineStatus(extension, status);
}

void CCallManager::UpdateCustomOnlineStatus(WatchedPhone& phone, const std::string& note) {
    // The phone's own note changes when the exchange echoes it back.
    state_.EventRequestsSender().UpdateCustomOnlineStatus(phone.number, phone.GetStatus(), note);
}
