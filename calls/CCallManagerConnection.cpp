// The connection of the call manager: connecting, signing out, reconnecting, the settings change
// and the worker threads.
#include <chrono>
#include <mutex>
#include <string>
#include <utility>

#include "base/WriteLog.h"
#include "callcontrol/CCallControl.h"
#include "callcontrol/CallControlCodes.h"
#include "calls/CCallManager.h"
#include "calls/CallManagerListener.h"
#include "calls/DialerServices.h"
#include "calls/ShellServices.h"
#include "link/DisconnectCause.h"
#include "link/TlsRefusal.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"

namespace {

// Delays for the sign-out timer (1 s), the reconnect timer (30 s), the balloon timer (12 s) and
// the reconnect after a settings change (100 ms). The last value is the request timeout, in
// seconds, used while signing out.
constexpr uint32_t kSignOutDelayMs = 1000;
constexpr uint32_t kReconnectDelayMs = 30000;
constexpr uint32_t kBalloonTimerMs = 12000;
constexpr uint32_t kSettingsReconnectMs = 100;
constexpr int kSignOutTimeoutSeconds = 3;

// The balloon text, the balloon icon, and whether an automatic reconnect may follow for one
// disconnect cause.
struct CauseRow {
    std::string text;
    int icon;
    bool reconnects;
};

// A secure-connection error takes its text from the TLS refusal, and every other cause from its
// own text. Causes 0, 4 and 8 show an error and allow a reconnect. Causes 1 and 7 show an error
// and do not, so cause 7 never starts the reconnect timer. Any other cause shows info and allows a
// reconnect.
CauseRow CauseOf(int32_t cause, int32_t secureRefusal) {
    std::string text = cause == static_cast<int32_t>(DisconnectCause::SecureConnectionError)
                           ? SecureConnectionErrorText(static_cast<TlsRefusal>(secureRefusal))
                           : DisconnectCauseText(cause);
    switch (cause) {
        case 0:
        case 4:
        case 8:
            return {std::move(text), ShellServices::kBalloonError, true};
        case 1:
        case 7:
            return {std::move(text), ShellServices::kBalloonError, false};
        default:
            return {std::move(text), ShellServices::kBalloonInfo, true};
    }
}

// Only these five fields force a reconnect. A change to other fields, such as the request timeout,
// keeps the link.
bool ConnectionSettingsDiffer(const HudConfig& a, const HudConfig& b) {
    return a.username != b.username || a.password != b.password ||
           a.serverAddress != b.serverAddress || a.serverPort != b.serverPort ||
           a.secureConnection != b.secureConnection;
}

}  // namespace

// Acts only from the disconnected state, so a second call while connecting does nothing. It shows
// the status, moves the connection to connecting, updates the dialer, then starts the sign-in
// worker.
void CCallManager::Connect() {
    if (!state_.Connection().IsDisconnected()) {
        return;
    }
    state_.ShowConnectionStatus(strings::Load(StringId::kConnecting));
    state_.Connection().BeginConnecting();
    state_.Dialer().UpdateConnectionState(Connection().State());
    StartCommand(kCmdSignIn);
}

// Returns at once while a user disconnect is flagged. Otherwise every call record is destroyed,
// even when already disconnected. Only a connection that is not already going down then
// unregisters and gets the one-second sign-out timer, and shutdown uses its own timer id.
void CCallManager::Disconnect(bool user, bool shuttingDown) {
    WriteLog("[CM] CCallManager::Disconnect: %d", state_.Connection().State());
    if (state_.Connection().UserDisconnect()) {
        return;
    }
    state_.Calls().DestroyAllCalls();
    if (state_.Connection().IsDisconnected() || state_.Connection().IsDisconnecting()) {
        return;
    }
    state_.Connection().BeginDisconnecting(user);
    Unregister();
    SetTimer(shuttingDown ? kTimerSignOutShutdown : kTimerSignOut, kSignOutDelayMs);
}

void CCallManager::ConnectByUser() {
    // A console nobody has set up would dial the built-in default server: the operator's button
    // does nothing until the wizard or the settings name one.
    if (!state_.ProfileConfig()->GetHudConfig().IsSetUp()) {
        WriteLog("[CM] Not connecting: no server is set up\n");
        state_.ShowConnectionStatus(
            DisconnectCauseText(static_cast<int32_t>(DisconnectCause::Disconnected)));
        state_.Dialer().UpdateConnectionState(Connection().State());
        return;
    }
    // Clearing the user-disconnect flag lets Connect proceed and keeps OnConnected from stopping
    // early.
    state_.Connection().DisableAutoReconnect();
    state_.Connection().ResetReconnectAttempts();
    state_.Connection().ClearUserDisconnect();
    Connect();
}

void CCallManager::DisconnectByUser() {
    // With auto-reconnect off, OnDisconnected will not start the reconnect timer after this
    // sign-out.
    state_.Connection().DisableAutoReconnect();
    state_.Connection().ResetReconnectAttempts();
    Disconnect(true, false);
}

void CCallManager::EnableAutoReconnect() {
    state_.Connection().EnableAutoReconnect();
}

void CCallManager::ResetReconnectAttempts() {
    state_.Connection().ResetReconnectAttempts();
}

void CCallManager::MarkQuietDisconnect() {
    state_.Connection().MarkQuietDisconnect();
}

void CCallManager::MarkShuttingDown() {
    state_.Connection().MarkShuttingDown();
}

// Marks the shutdown and stops reconnects first. It cancels the workers' transfers, then cancels a
// sign-in that is still running so the exit does not wait for it.
void CCallManager::BeginShutDown() {
    state_.Connection().MarkShuttingDown();
    state_.Connection().DisableAutoReconnect();
    // The sign-out goes over the manager's own link; a transfer has nothing left to do for a
    // console that is closing, and a stalled one must not hold the exit.
    workerLinks_.CancelAll();
    bool signingIn = false;
    {
        // The count is read under the same mutex that StartCommand and CommandFinished use to
        // change it.
        std::lock_guard<std::mutex> lock(workersMutex_);
        signingIn = runningWorkers_[kCmdSignIn] > 0;
    }
    // A sign-in under way has registered nothing there is to sign out from: its wait for the
    // exchange ends now, not when the exchange answers or the wait runs out.
    if (signingIn && callControl_ && callControl_->GetClient() != nullptr) {
        callControl_->GetClient()->Cancel();
    }
}

void CCallManager::ResumeAfterSleep() {
    // The connection is marked disconnected directly, without the sign-out sequence, and
    // reconnects are allowed again from a fresh count.
    state_.Connection().MarkDisconnected();
    state_.Connection().EnableAutoReconnect();
    state_.Connection().ResetReconnectAttempts();
}

void CCallManager::StartSignOut() {
    // The shorter timeout applies to every later request until OnConfigChanged sets the configured
    // one again.
    callControl_->SetRequestTimeout(kSignOutTimeoutSeconds);
    StartCommand(kCmdSignOut);
}

void CCallManager::OnConnected() {
    // The connection is marked connected before the user-disconnect check, so a disconnect asked
    // for meanwhile stops the sign-in follow-up here.
    state_.Connection().MarkConnected();
    WriteLog("[CM] OnConnected");
    if (state_.Connection().UserDisconnect()) {
        WriteLog("[CM] CCallManager::Disconnect: %d", state_.Connection().State());
        return;
    }
    // After a real connect the attempt count restarts. The queue extension, media list, speed-dial
    // and presence downloads and the registration then start in that order.
    state_.Connection().ResetReconnectAttempts();
    SetWorkerExtension(state_.ProfileConfig()->GetHudConfig().queueSipPhone);
    StartCommand(kCmdMediaList);
    DownloadSpeedDialFile();
    DownloadPresenceFile();
    Register();
}

void CCallManager::OnDisconnected(int32_t cause) {
    state_.ForgetPendingServiceCall();
    if (state_.Connection().UserDisconnect()) {
        // A user disconnect always reports the plain Disconnected cause to listeners and in the
        // balloon.
        cause = static_cast<int32_t>(DisconnectCause::Disconnected);
    }
    Unregister();
    state_.Connection().MarkDisconnected();
    for (CallManagerListener* listener : state_.Listeners()) {
        listener->OnDisconnected(cause);
    }
    ShellServices& shell = state_.Shell();
    shell.UpdateThumbBar(false);
    if (shell.HasTaskbar() && !shell.IsDisconnectedOverlayShown()) {
        shell.ShowDisconnectedOverlay("Halyx is disconnected");
    }
    state_.Dialer().UpdateConnectionState(Connection().State());
    // A user disconnect shows its balloon unless the shell is closing, clears the flag and drops
    // any pending settings reconnect, so no reconnect follows.
    if (state_.Connection().UserDisconnect()) {
        if (!shell.IsClosing()) {
            shell.ShowBalloonTip(
                DisconnectCauseText(static_cast<int32_t>(DisconnectCause::Disconnected)), "Halyx",
                ShellServices::kBalloonInfo, 10);
        }
        state_.Connection().ClearUserDisconnect();
        reconnectAfterDisconnect_ = false;
        return;
    }
    const CauseRow row = CauseOf(cause, state_.Connection().SecureRefusal());
    // The balloon appears only for the first two attempts. Once two reconnect attempts have been
    // counted, later disconnects are silent.
    if (state_.Connection().ReconnectAttempts() < 2) {
        if (!state_.Connection().QuietDisconnect() && !shell.IsClosing()) {
            shell.ShowBalloonTip(row.text, "Halyx", row.icon, 10);
            if (shell.WantsBalloonTimer()) {
                shell.StartBalloonTimer(kBalloonTimerMs);
            }
        }
        WriteLog("[CM] Device disconnected. %s",
                 state_.ConfigCopy()->GetHudConfig().serverAddress.c_str());
    }
    // A pending settings change takes priority over the reconnect timer.
    if (reconnectAfterDisconnect_) {
        // A settings change is waiting for this end: connect again now with the new settings.
        reconnectAfterDisconnect_ = false;
        if (!shell.IsClosing()) {
            Connect();
        }
        return;
    }
    // The attempt is counted before the 30-second timer starts, which feeds the balloon limit
    // above.
    if (state_.Connection().AutoReconnect() && row.reconnects && !shell.IsClosing()) {
        WriteLog("[CM] Start reconnect timer");
        state_.Connection().CountReconnectAttempt();
        shell.StartReconnectTimer(kReconnectDelayMs);
    }
}

void CCallManager::OnConfigChanged() {
    WinConfig& profileConfig = *state_.ProfileConfig();
    HudConfig& current = profileConfig.GetHudConfig();
    const HudConfig& previous = state_.ConfigCopy()->GetHudConfig();
    // With changed at 0, only a connected console synchronises the registration, and the copy is
    // not refreshed.
    if (current.changed == 0) {
        if (state_.Connection().IsConnected()) {
            registration_.OnSynchronize(previous, current);
        }
        return;
    }
    WriteLog("[CM] OnConfigChanged. Connecton settings changed");
    // The new request timeout applies even when no reconnect follows.
    callControl_->SetRequestTimeout(current.requestTimeout);
    if (ConnectionSettingsDiffer(previous, current)) {
        KillTimer(kTimerReconnect);
        // The quiet flag keeps OnDisconnected from showing a balloon for this planned disconnect.
        state_.Connection().MarkQuietDisconnect();
        Disconnect(false, false);
        current.hudExtensions.clear();
        if (previous.serverAddress != current.serverAddress ||
            previous.username != current.username) {
            events_.ForgetArrivedIms();
            state_.Shell().ClearHistory(6);
            state_.Shell().ReloadMessengerHistory();
        }
        state_.Connection().ResetReconnectAttempts();
        state_.Connection().EnableAutoReconnect();
        // The flag is set only when the disconnect is still under way, so OnDisconnected
        // reconnects with the new settings. The 100 ms reconnect timer is set in both cases.
        reconnectAfterDisconnect_ = !state_.Connection().IsDisconnected();
        SetTimer(kTimerReconnect, kSettingsReconnectMs);
    } else if (state_.Connection().IsConnected()) {
        // The link stays, so nothing signs in again to bring the cards in line: a watched
        // extension edited in the same change is synchronised here, before the copy it is
        // compared with becomes the profile's.
        registration_.OnSynchronize(previous, current);
    }
    // The copy takes the new settings only on this path, so the next change is compared against
    // them.
    state_.RefreshConfigCopy();
}

// The events share one deadline, and each wait gets only the time left. For example, with 1000 ms
// and a first event that takes 700 ms, the second waits at most 300 ms. Once the deadline passes,
// each remaining wait gets 0. It returns false at the first event that is not set.
bool CCallManager::WaitForCommands(uint32_t timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (const auto& event : commandEvents_) {
        const auto now = std::chrono::steady_clock::now();
        const auto left =
            now >= deadline
                ? 0
                : std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        if (!event->Wait(static_cast<uint32_t>(left))) {
            return false;
        }
    }
    return true;
}

void CCallManager::StartCommand(int32_t command, const std::string& text, int64_t number,
                                int64_t size) {
    auto record = std::make_unique<CommandRecord>();
    record->command = command;
    record->text = text;
    record->number = number;
    record->size = size;
    // The worker gets the settings as they are now; a later change never reaches a running one.
    const HudConfig& hud = state_.ProfileConfig()->GetHudConfig();
    record->server = hud.serverAddress;
    record->port = static_cast<uint16_t>(hud.serverPort);
    record->requestTimeout = hud.requestTimeout;
    record->user = hud.username;
    record->password = hud.password;
    record->secure = hud.secureConnection != 0;

    // Commands outside 0 to kCommandCount-1 still run, but they are not counted and cannot be
    // waited for.
    const bool counted = command >= 0 && command < kCommandCount;
    std::lock_guard<std::mutex> lock(workersMutex_);
    // Only the first running worker of a command resets its event, so WaitForCommands blocks until
    // the last one finishes.
    if (counted && runningWorkers_[static_cast<size_t>(command)]++ == 0) {
        commandEvents_[static_cast<size_t>(command)]->Reset();
    }
    // The record moves into a shared pointer held by the worker's closure, so it lives as long as
    // the worker. CommandFinished always runs after RunCommand.
    LaunchWorker([this, owned = std::shared_ptr<CommandRecord>(std::move(record))]() {
        RunCommand(*owned);
        CommandFinished(owned->command);
    });
}

void CCallManager::CommandFinished(int32_t command) {
    if (command < 0 || command >= kCommandCount) {
        return;
    }
    std::lock_guard<std::mutex> lock(workersMutex_);
    // The last worker of a command to finish sets its event.
    if (--runningWorkers_[static_cast<size_t>(command)] == 0) {
        commandEvents_[static_cast<size_t>(command)]->Set();
    }
}

// Runs on the worker thread. A successful login posts WM_CC_CONNECTED to the manager's window,
// while a failed one posts nothing here. File transfers go to RunFileCommand.
void CCallManager::RunCommand(CommandRecord& record) {
    switch (record.command) {
        case kCmdSignIn:
            callControl_->SetSecureConnection(record.secure);
            if (callControl_->Login(record.server, record.port, record.requestTimeout, record.user,
                                    record.password)) {
                Handle().Post(WM_CC_CONNECTED);
            }
            break;
        case kCmdSignOut:
            callControl_->Disconnect();
            break;
        case kCmdMediaList:
        case kCmdMediaListAgain:
        case kCmdUploadFile:
        case kCmdDownloadVoiceMail:
        case kCmdDownloadSpeedDial:
        case kCmdDownloadPresenceList:
            RunFileCommand(record);
            break;
        case kCmdNone4:
        case kCmdNone8:
            break;
        default:
            WriteLog("[CM] Thread: Cmd: %d. Unknown command", record.command);
            break;
    }
}
