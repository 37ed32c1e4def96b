// The connection of the call manager: connecting, signing out, reconnecting, the settings change
// and the worker threads.
#include <chrono>

#include "base/WriteLog.h"
#include "calls/CCallControl.h"
#include "calls/CCallManager.h"
#include "calls/CallControlCodes.h"
#include "calls/CallManagerListener.h"
#include "calls/DialerServices.h"
#include "calls/DisconnectCause.h"
#include "calls/ShellServices.h"
#include "store/WinConfig.h"

namespace {

constexpr uint32_t kSignOutDelayMs = 1000;
constexpr uint32_t kReconnectDelayMs = 30000;
constexpr uint32_t kBalloonTimerMs = 12000;
constexpr uint32_t kSettingsReconnectMs = 100;
constexpr int kSignOutTimeoutSeconds = 3;

struct CauseRow {
    const char* text;
    int icon;
    bool reconnects;
};

CauseRow CauseOf(int32_t cause) {
    switch (cause) {
        case 0:
            return {"Connection timeout", ShellServices::kBalloonError, true};
        case 1:
            return {"Invalid username or password", ShellServices::kBalloonError, false};
        case 3:
            return {"Disconnected", ShellServices::kBalloonInfo, true};
        case 4:
            return {"Secure connection error", ShellServices::kBalloonError, true};
        case 7:
            return {"Destination host is unreachable", ShellServices::kBalloonError, false};
        default:
            return {"Disconnected", ShellServices::kBalloonInfo, true};
    }
}

bool ConnectionSettingsDiffer(const HudConfig& a, const HudConfig& b) {
    return a.username != b.username || a.password != b.password ||
           a.serverAddress != b.serverAddress || a.serverPort != b.serverPort ||
           a.secureConnection != b.secureConnection;
}

}  // namespace

void CCallManager::ShowConnectionStatus(const std::string& text) {
    DialerServices& dialer = Dialer();
    if (dialer.GetStatusText() != text) {
        dialer.SetStatusText(text);
        dialer.SetStatusTextColor(DialerServices::kStatusRed, DialerServices::kStatusGreen,
                                  DialerServices::kStatusBlue);
    }
}

void CCallManager::Connect() {
    if (!connection_.IsDisconnected()) {
        return;
    }
    ShowConnectionStatus("Connecting...");
    connection_.BeginConnecting();
    Dialer().UpdateConnectionState(connection_.State());
    StartCommand(kCmdSignIn);
}

void CCallManager::Disconnect(bool user, bool shuttingDown) {
    WriteLog("[CM] CCallManager::Disconnect: %d", connection_.State());
    if (connection_.UserDisconnect()) {
        return;
    }
    calls_.DestroyAllCalls();
    if (connection_.IsDisconnected() || connection_.IsDisconnecting()) {
        return;
    }
    connection_.BeginDisconnecting(user);
    Unregister();
    window_->SetTimer(shuttingDown ? kTimerSignOutShutdown : kTimerSignOut,
                      std::chrono::milliseconds(kSignOutDelayMs), TimerMode::Once);
}

void CCallManager::StartSignOut() {
    callControl_->SetRequestTimeout(kSignOutTimeoutSeconds);
    StartCommand(kCmdSignOut);
}

void CCallManager::OnConnected() {
    connection_.MarkConnected();
    WriteLog("[CM] OnConnected");
    if (connection_.UserDisconnect()) {
        WriteLog("[CM] CCallManager::Disconnect: %d", connection_.State());
        return;
    }
    connection_.ResetReconnectAttempts();
    SetWorkerExtension(profileConfig_->GetHudConfig().queueSipPhone);
    StartCommand(kCmdMediaList);
    DownloadSpeedDialFile();
    DownloadPresenceFile();
    Register();
}

void CCallManager::OnDisconnected(int32_t cause) {
    pendingServiceCall_ = 0;
    if (connection_.UserDisconnect()) {
        cause = static_cast<int32_t>(DisconnectCause::Disconnected);
    }
    Unregister();
    connection_.MarkDisconnected();
    for (CallManagerListener* listener : listeners_) {
        listener->OnDisconnected(cause);
    }
    ShellServices& shell = Shell();
    shell.UpdateThumbBar(false);
    if (shell.HasTaskbar() && !shell.IsDisconnectedOverlayShown()) {
        shell.ShowDisconnectedOverlay("Halyx is disconnected");
    }
    Dialer().UpdateConnectionState(connection_.State());
    if (connection_.UserDisconnect()) {
        if (!shell.IsClosing()) {
            shell.ShowBalloonTip("Disconnected", "Halyx", ShellServices::kBalloonInfo, 10);
        }
        connection_.ClearUserDisconnect();
        reconnectAfterDisconnect_ = false;
        return;
    }
    const CauseRow row = CauseOf(cause);
    if (connection_.ReconnectAttempts() < 2) {
        if (!connection_.QuietDisconnect() && !shell.IsClosing()) {
            shell.ShowBalloonTip(row.text, "Halyx", row.icon, 10);
            if (shell.WantsBalloonTimer()) {
                shell.StartBalloonTimer(kBalloonTimerMs);
            }
        }
        WriteLog("[CM] Device disconnected. %s", config_->GetHudConfig().serverAddress.c_str());
    }
    if (reconnectAfterDisconnect_) {
        // A settings change is waiting for this end: connect again now with the new settings.
        reconnectAfterDisconnect_ = false;
        if (!shell.IsClosing()) {
            Connect();
        }
        return;
    }
    if (connection_.AutoReconnect() && row.reconnects && !shell.IsClosing()) {
        WriteLog("[CM] Start reconnect timer");
        connection_.CountReconnectAttempt();
        shell.StartReconnectTimer(kReconnectDelayMs);
    }
}

void CCallManager::OnConfigChanged() {
    HudConfig& current = profileConfig_->GetHudConfig();
    const HudConfig& previous = config_->GetHudConfig();
    if (current.changed == 0) {
        if (connection_.IsConnected()) {
            OnSynchronize(previous, current);
        }
        return;
    }
    WriteLog("[CM] OnConfigChanged. Connecton settings changed");
    callControl_->SetRequestTimeout(current.requestTimeout);
    if (ConnectionSettingsDiffer(previous, current)) {
        window_->KillTimer(kTimerReconnect);
        connection_.MarkQuietDisconnect();
        Disconnect(false, false);
        current.hudExtensions.clear();
        const bool serverChanged = previous.serverAddress != current.serverAddress;
        if (serverChanged) {
            current.ClearWatchExtensions();
            current.watchListChanged = 1;
            profileConfig_->SaveWatchExtensionSettings();
        }
        if (serverChanged || previous.username != current.username) {
            Shell().ClearHistory(6);
            Shell().ReloadMessengerHistory();
        }
        connection_.ResetReconnectAttempts();
        connection_.EnableAutoReconnect();
        reconnectAfterDisconnect_ = !connection_.IsDisconnected();
        window_->SetTimer(kTimerReconnect, std::chrono::milliseconds(kSettingsReconnectMs),
                          TimerMode::Once);
    }
    profileConfig_->SaveHudSettings();
    *config_ = *profileConfig_;
}

bool CCallManager::IsCommandIdle(int32_t command) const {
    if (command < 0 || command >= kCommandCount) {
        return true;
    }
    return commandEvents_[static_cast<size_t>(command)]->IsSet();
}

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

void CCallManager::StartCommand(int32_t command, const std::string& text, int64_t number) {
    auto record = std::make_unique<CommandRecord>();
    record->command = command;
    record->text = text;
    record->number = number;
    // The worker gets the settings as they are now; a later change never reaches a running one.
    const HudConfig& hud = profileConfig_->GetHudConfig();
    record->server = hud.serverAddress;
    record->port = static_cast<uint16_t>(hud.serverPort);
    record->requestTimeout = hud.requestTimeout;
    record->user = hud.username;
    record->password = hud.password;
    record->secure = hud.secureConnection != 0;

    const bool counted = command >= 0 && command < kCommandCount;
    std::lock_guard<std::mutex> lock(workersMutex_);
    if (counted && runningWorkers_[static_cast<size_t>(command)]++ == 0) {
        commandEvents_[static_cast<size_t>(command)]->Reset();
    }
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
    if (--runningWorkers_[static_cast<size_t>(command)] == 0) {
        commandEvents_[static_cast<size_t>(command)]->Set();
    }
}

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
