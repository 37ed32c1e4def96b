#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/TargetHandle.h"
#include "start/UpdaterInstance.h"

class AppSettingsFile;
class FrameUpdateHost;

// The main frame's side of the self-update: the update check command (menu, balloon click and
// the automatic check after the first connection), the reaction to every result of the check
// and of the update dialogs, the "Update" values of the settings file that hand an accepted
// update over at exit, and the abort at exit. GUI thread.
class FrameUpdateCheck {
public:
    // The frame's timers this class starts or reacts to.
    static constexpr uint32_t kTimerUpdateNow = 7;       // runs the exit command
    static constexpr uint32_t kTimerAutomaticCheck = 8;  // started by the call manager
    static constexpr uint32_t kUpdateNowMs = 1000;
    static constexpr int kCountdownSeconds = 5;
    static constexpr int kBalloonSeconds = 10;
    // The settings of the description's key (hexadecimal); the built-in values stand while
    // they are missing.
    static constexpr const char* kKeySetting = "DescriptionKey";
    static constexpr const char* kIvSetting = "DescriptionIV";

    // clock: the time "LastUpdate" records; it outlives the check.
    FrameUpdateCheck(AppSettingsFile& settings, UpdaterFactory& factory, FrameUpdateHost& host,
                     TargetHandle mainWindow, const Clock& clock);
    ~FrameUpdateCheck();
    FrameUpdateCheck(const FrameUpdateCheck&) = delete;
    FrameUpdateCheck& operator=(const FrameUpdateCheck&) = delete;

    // The update check command.
    void OnCheckForUpdates();
    // Frame timer 8: the automatic check, while it is still pending.
    void OnAutomaticCheckTimer();
    // WM_MF_UPDATE_RESULT; returns 0.
    int64_t OnUpdateResult(int status, int64_t fromCheck);
    // The exit command: a running check, download or countdown ends.
    void Abort();

    // Until the first check result.
    bool IsAutomaticCheckPending() const { return automaticPending_; }
    // The shut-down waits while an update dialog object exists.
    bool HasUpdater() const { return updater_ != nullptr; }
    // The exit command is refused while an update window is open.
    bool IsWindowOpen() const { return updater_ != nullptr && updater_->HasWindow(); }

private:
    void Open(UpdaterMode mode, const std::string& baseUrl, int countdown);
    UpdaterRequest Request(UpdaterMode mode, const std::string& baseUrl, int countdown) const;
    void RecordDecision(bool restart);

    AppSettingsFile& settings_;
    UpdaterFactory& factory_;
    FrameUpdateHost& host_;
    TargetHandle mainWindow_;
    std::unique_ptr<UpdaterInstance> updater_;
    bool automaticPending_ = true;
    const Clock& clock_;
};
