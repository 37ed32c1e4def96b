/*
 * Runs the console's update checks and the operator's update decisions through an updater the
 * factory makes, holding at most one at a time in updater_. OnCheckForUpdates starts a check. Its
 * result, and each later answer from an updater window, comes back through OnUpdateResult, which
 * drops the updater and then opens the next window (countdown or download) or records the decision
 * in the settings' Update section. Pending is set to 1 only by RecordDecision and is reset on
 * failure, on closing, or when the updater program is missing. While automaticPending_ is set, a
 * check's result becomes a balloon or nothing, not a message box.
 */
#include "frame/FrameUpdateCheck.h"

#include "base/WriteLog.h"
#include "frame/FrameUpdateHost.h"
#include "platform/StringTable.h"
#include "platform/qt/AppSettingsFile.h"
#include "update/UpdaterStatus.h"

namespace {

constexpr const char* kSection = "Update";

// What the operator's check answers: "latest version" only when the server said nothing newer;
// a check that failed says so, and why.
std::string CheckResultText(int status) {
    if (status == kUpdateNotRequired) {
        return strings::Load(StringId::kLatestInstalled);
    }
    // An unlisted status falls back to the unexpected-error reason. For example,
    // kUpdateSessionFailure gives the check-failed text, a space, and then the connection-failed
    // text.
    StringId reason = StringId::kUnexpectedError;
    switch (status) {
        case kUpdateInternetFailure:
            reason = StringId::kUpdateServerUnreachable;
            break;
        case kUpdateSessionFailure:
            reason = StringId::kUpdateConnectionFailed;
            break;
        case kUpdateConfigDownloadFailed:
            reason = StringId::kUpdateDescriptionNotDownloaded;
            break;
        case kUpdateConfigInvalid:
            reason = StringId::kUpdateDescriptionInvalid;
            break;
        case kUpdateUpdaterDownloadFailed:
            reason = StringId::kUpdateProgramMissing;
            break;
        default:
            break;
    }
    return strings::Load(StringId::kCheckFailed) + " " + strings::Load(reason);
}

}  // namespace

FrameUpdateCheck::FrameUpdateCheck(AppSettingsFile& settings, UpdaterFactory& factory,
                                   FrameUpdateHost& host, TargetHandle mainWindow,
                                   const Clock& clock)
    : settings_(settings),
      factory_(factory),
      host_(host),
      mainWindow_(std::move(mainWindow)),
      clock_(clock) {}

FrameUpdateCheck::~FrameUpdateCheck() = default;

// The key and IV are read from the settings on every request, so a change there reaches the next
// updater. The mode, base URL and countdown come from the caller.
UpdaterRequest FrameUpdateCheck::Request(UpdaterMode mode, const std::string& baseUrl,
                                         int countdown) const {
    UpdaterRequest request;
    request.baseUrl = baseUrl;
    request.mode = mode;
    request.countdown = countdown;
    request.mainWindow = mainWindow_;
    request.keyHex = settings_.GetString(kSection, kKeySetting);
    request.ivHex = settings_.GetString(kSection, kIvSetting);
    return request;
}

void FrameUpdateCheck::OnCheckForUpdates() {
    // No check starts while the settings are open, while this check's window is open, or while the
    // frame closes. An updater that is already held is only focused.
    if (host_.IsSettingsOpen() || IsWindowOpen() || host_.IsClosing()) {
        return;
    }
    if (updater_) {
        updater_->Focus();
        return;
    }
    // Nothing is marked pending here: only the operator's decision to update does that, once
    // the check's result is known.
    updater_ = factory_.Create(Request(kUpdaterCheck, host_.UpdateServerAddress(), 0));
    if (updater_) {
        updater_->StartCheck();
    }
}

// The timer starts a check only while an automatic check is pending.
void FrameUpdateCheck::OnAutomaticCheckTimer() {
    if (automaticPending_) {
        OnCheckForUpdates();
    }
}

// Replaces any updater already held with the new one.
void FrameUpdateCheck::Open(UpdaterMode mode, const std::string& baseUrl, int countdown) {
    updater_ = factory_.Create(Request(mode, baseUrl, countdown));
    if (updater_) {
        updater_->ShowWindow();
    }
}

// The stamp is local time written as fourteen digits, from the year to the second. The 32-byte
// buffer leaves room to spare.
void FrameUpdateCheck::RecordDecision(bool restart) {
    char stamp[32];
    const std::time_t now = static_cast<std::time_t>(clock_.WallSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    settings_.SetInt(kSection, "Pending", 1);
    settings_.SetString(kSection, "LastUpdate", stamp);
    settings_.SetInt(kSection, "Restart", restart ? 1 : 0);
}

int64_t FrameUpdateCheck::OnUpdateResult(int status, int64_t fromCheck) {
    // While the frame closes, every result drops the updater and resets Pending, and nothing is
    // shown.
    if (host_.IsClosing()) {
        updater_.reset();
        settings_.SetInt(kSection, "Pending", 0);
        return 0;
    }
    // A nonzero fromCheck marks the result of a check. A zero value marks the answer of an updater
    // window.
    if (fromCheck != 0) {
        // Any status other than kUpdateAvailable ends the check: it is logged, Pending is reset
        // and the updater dropped. For a check the operator asked for, a message box follows, and
        // its last argument is true for every status except kUpdateNotRequired.
        if (status != kUpdateAvailable) {
            const std::string text = CheckResultText(status);
            WriteLog("CheckForUpdate returned w/code %s (%d)\n", UpdaterStatusText(status), status);
            settings_.SetInt(kSection, "Pending", 0);
            updater_.reset();
            if (!automaticPending_) {
                host_.ShowMessageBox(strings::Load(StringId::kUpdateTitle), text,
                                     status != kUpdateNotRequired);
            }
            automaticPending_ = false;
        } else if (automaticPending_) {
            automaticPending_ = false;
            updater_.reset();
            host_.ShowInfoBalloon("Halyx", strings::Load(StringId::kNewVersionAvailable),
                                  kBalloonSeconds);
        } else if (updater_) {
            updater_->ShowWindow();
        }
        return 0;
    }
    // Every window answer drops the current updater first, and Open may then make the next one.
    // Every path of this method returns 0.
    updater_.reset();
    // Only the updater program installs an update, after the console has ended: without one,
    // accepting the update would end the console for nothing.
    if ((status == kUpdateConfirmed || status == kUpdateNow || status == kUpdateOnExit) &&
        !host_.HasUpdaterProgram()) {
        WriteLog("No updater program beside the console: the update is not installed\n");
        settings_.SetInt(kSection, "Pending", 0);
        host_.ShowMessageBox(strings::Load(StringId::kUpdateTitle),
                             strings::Load(StringId::kNoUpdaterProgram), true);
        return 0;
    }
    switch (status) {
        // An available update opens the countdown window with no server address. A confirmed one
        // opens the download from the update server.
        case kUpdateAvailable:
            Open(kUpdaterCountdown, std::string(), kCountdownSeconds);
            break;
        case kUpdateConfirmed:
            Open(kUpdaterDownload, host_.UpdateServerAddress(), 0);
            break;
        // Updating now records the decision with a restart and starts the frame's update-now
        // timer. Updating on exit records it without a restart. Any other answer resets Pending.
        case kUpdateNow:
            RecordDecision(true);
            host_.StartFrameTimer(kTimerUpdateNow, kUpdateNowMs);
            break;
        case kUpdateOnExit:
            RecordDecision(false);
            break;
        default:
            settings_.SetInt(kSection, "Pending", 0);
            break;
    }
    return 0;
}

// Does nothing without an updater, and the updater stays held after the abort.
void FrameUpdateCheck::Abort() {
    if (updater_) {
        updater_->Abort();
    }
}
