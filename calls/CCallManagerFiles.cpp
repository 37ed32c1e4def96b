// Files on the exchange, voice mail and local sounds.
#include <algorithm>
#include <cstdio>

#include "base/WriteLog.h"
#include "callcontrol/CCallControl.h"
#include "callcontrol/CallControlCodes.h"
#include "callcontrol/CallEventHeader.h"
#include "callcontrol/SecondConnection.h"
#include "callcontrol/VoiceMailListEvent.h"
#include "calls/CCallManager.h"
#include "calls/EventRequests.h"
#include "calls/FileViewServices.h"
#include "calls/VoiceMailFile.h"
#include "contacts/CContactStore.h"
#include "platform/FileOpener.h"
#include "platform/SoundPlayer.h"
#include "platform/StringTable.h"
#include "platform/SystemErrorText.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"

namespace {

// fileError: errno of the local file's failure; path: the file the message was to be kept in.
std::string DownloadFailure(TransferError error, int fileError, const std::string& path) {
    // A write failure that comes with an errno names the file and the system's text for that
    // error. A FileError with errno 0 falls through to the plain not-written text below.
    if (error == TransferError::FileError && fileError != 0) {
        return strings::Load(StringId::kDownloadWriteFailed, {path, SystemErrorText(fileError)});
    }
    switch (error) {
        case TransferError::TimedOut:
            return strings::Load(StringId::kDownloadTimedOut);
        case TransferError::NothingToTransfer:
            return strings::Load(StringId::kNothingToDownload);
        case TransferError::FileError:
            return strings::Load(StringId::kDownloadNotWritten);
        case TransferError::Refused:
        // Both kinds of refusal are shown to the operator with the same text.
        case TransferError::DownloadRefused:
            return strings::Load(StringId::kDownloadRefused);
        case TransferError::TooLarge:
            return strings::Load(StringId::kDownloadTooLarge);
        case TransferError::Overrun:
            return strings::Load(StringId::kDownloadOverrun);
        case TransferError::NoError:
            break;
    }
    // Reached for NoError and for any error value the switch does not list.
    return strings::Load(StringId::kDownloadFailed);
}

// Copies the record's server, port, timeout, credentials and secure flag, so each transfer opens
// its own link with the settings stored in the command.
ConnectionSettings SettingsOf(const CCallManager::CommandRecord& record) {
    ConnectionSettings settings;
    settings.host = record.server;
    settings.port = record.port;
    settings.requestTimeout = record.requestTimeout;
    settings.user = record.user;
    settings.password = record.password;
    settings.secure = record.secure;
    return settings;
}

}  // namespace

void CCallManager::SetWorkerExtension(const std::string& extension) {
    // The extension is guarded by a mutex because RunFileCommand reads it while the setter may run
    // elsewhere.
    std::lock_guard<std::mutex> lock(workerExtensionMutex_);
    workerExtension_ = extension;
}

std::string CCallManager::WorkerExtension() const {
    std::lock_guard<std::mutex> lock(workerExtensionMutex_);
    // Returns a copy made under the lock, so the caller can keep using it after another thread
    // sets a new extension.
    return workerExtension_;
}

void CCallManager::RunFileCommand(CommandRecord& record) {
    // The extension is read once, so every branch below uses the same value even if it changes
    // while the command runs.
    const std::string ownPhone = WorkerExtension();
    switch (record.command) {
        case kCmdMediaList:
        case kCmdMediaListAgain: {
            // With no call control, the list request is dropped without a log line.
            if (!callControl_) {
                return;
            }
            std::vector<std::string> files;
            TransferError error = TransferError::NoError;
            if (callControl_->GetFiles(ownPhone, files, error)) {
                // The list travels with the message, so only the GUI thread keeps it.
                Handle().Post(
                    WM_CC_FILE_LIST, Payload(),
                    Payload(std::make_unique<std::vector<std::string>>(std::move(files))));
            } else {
                // On failure nothing is posted, so the media list and the ring-back flag keep
                // their earlier values.
                WriteLog("[CM] GetFiles failed. ErrorCode %d", static_cast<int>(error));
            }
            break;
        }
        case kCmdUploadFile:
            // The upload runs on a separate link built from the record's settings, not on the main
            // call control.
            RunOnSecondConnection(
                SettingsOf(record),
                [&](CCallControl& control) {
                    WriteLog("[CM] Starting file transfer. %s", record.text.c_str());
                    TransferError error = TransferError::NoError;
                    if (control.FileTransfer(ownPhone, record.text, error)) {
                        WriteLog("[CM] File transfer succeeded. %s", record.text.c_str());
                        // Only an upload whose path contains the ring-back file name marks the
                        // ring-back as stored on the exchange.
                        if (record.text.find(kRingBackFileName) != std::string::npos) {
                            state_.SetRingBackOnExchange(true);
                        }
                    } else {
                        WriteLog("[CM] File transfer failed. %s. Cause: %d (%s)",
                                 record.text.c_str(), static_cast<int>(error),
                                 TransferErrorText(error));
                        // Any failed upload clears the ring-back flag, whatever file was being
                        // sent.
                        state_.SetRingBackOnExchange(false);
                    }
                },
                state_.GetClock(), &workerLinks_);
            break;
        case kCmdDownloadVoiceMail: {
            // The main window target is copied into a local before the transfer, and the copy is
            // what the result is posted to.
            const TargetHandle mainWindow = mainWindow_;
            RunOnSecondConnection(
                SettingsOf(record),
                [&](CCallControl& control) {
                    TransferError error = TransferError::NoError;
                    int fileError = 0;
                    // record.number carries the message id and record.size the size the mailbox
                    // listed. fileError receives the errno of a local write failure.
                    const bool ok = control.TransferVoiceMail(ownPhone, record.text,
                                                              static_cast<int32_t>(record.number),
                                                              record.size, error, &fileError);
                    // A message that did not come whole was never put in place, so the next request
                    // downloads it again instead of playing a part of it.
                    if (!ok) {
                        WriteLog("[CM] VoiceMail File download failed. %s. Cause: %d (%s)%s%s",
                                 record.text.c_str(), static_cast<int>(error),
                                 TransferErrorText(error), fileError != 0 ? ": " : "",
                                 fileError != 0 ? SystemErrorText(fileError).c_str() : "");
                    }
                    // Signed out before the pane hears of it, as the exchange expects one link a
                    // user.
                    control.Disconnect();
                    // A failure carries its reason for the operator.
                    mainWindow.Post(
                        Message(WM_MF_VOICEMAIL_DOWNLOADED, static_cast<uint64_t>(record.number),
                                ok ? 0 : 1, Payload(),
                                ok ? Payload()
                                   : Payload(std::make_unique<std::string>(
                                         DownloadFailure(error, fileError, record.text)))));
                },
                state_.GetClock(), &workerLinks_);
            break;
        }
        case kCmdDownloadSpeedDial: {
            // The lambda captures ok by reference and sets it, and ok is read once
            // RunOnSecondConnection has returned.
            bool ok = false;
            RunOnSecondConnection(
                SettingsOf(record),
                [&](CCallControl& control) {
                    WriteLog("[CM] Starting SD file download. %s", record.text.c_str());
                    TransferError error = TransferError::NoError;
                    ok = control.TransferGlobalSpeedDial(record.text, error);
                    if (ok) {
                        WriteLog("[CM] SD File download succeeded. %s", record.text.c_str());
                    } else {
                        WriteLog("[CM] SD File download failed. %s. Cause: %d (%s)",
                                 record.text.c_str(), static_cast<int>(error),
                                 TransferErrorText(error));
                    }
                },
                state_.GetClock(), &workerLinks_);
            if (ok) {
                // On success speedDialBusy_ stays set; OnSpeedDialFileReady clears it after the
                // file is loaded.
                Handle().Post(WM_CC_SD_FILE_READY);
            } else {
                // A failed download must not block the next one (after a reconnect, say).
                speedDialBusy_ = false;
            }
            break;
        }
        case kCmdDownloadPresenceList:
            // Unlike the speed-dial download, no busy flag guards this one, so a second request
            // can start while one is running.
            RunOnSecondConnection(
                SettingsOf(record),
                [&](CCallControl& control) {
                    WriteLog("[CM] Starting Presence file download. %s", record.text.c_str());
                    TransferError error = TransferError::NoError;
                    if (control.TransferPrsList(record.text, error)) {
                        WriteLog("[CM] Presence File download succeeded. %s", record.text.c_str());
                        // The ready message is posted from inside the transfer only on success. A
                        // failure is only logged.
                        Handle().Post(WM_CC_PRESENCE_FILE_READY);
                    } else {
                        WriteLog("[CM] Presence File download failed. %s. Cause: %d (%s)",
                                 record.text.c_str(), static_cast<int>(error),
                                 TransferErrorText(error));
                    }
                },
                state_.GetClock(), &workerLinks_);
            break;
        default:
            break;
    }
}

void CCallManager::OnFileListReceived(Message& message) {
    // A message without a list payload reuses the list kept from the last one that had it.
    if (const auto* list = message.payload.Get<std::vector<std::string>>()) {
        mediaFiles_ = *list;
    }
    const std::vector<std::string>& files = mediaFiles_;
    WriteLog("[CM] OnFileListReceived: size=%d", static_cast<int>(files.size()));
    // The comparison below is an exact, case-sensitive match on the name.
    const std::string needed = kRingBackFileName;
    // Only plain names count: a name with a path in it is not a file of this folder.
    const bool stored = std::any_of(files.begin(), files.end(), [&](const std::string& name) {
        return IsPlainFileName(name) && name == needed;
    });
    // When the file is already on the exchange, no upload is started.
    if (stored) {
        state_.SetRingBackOnExchange(true);
        return;
    }
    // The folder and the file name are joined directly, so the folder string must already end with
    // a separator.
    const std::string path = (mediaFolder_.empty() ? GetMediaFolder() : mediaFolder_) + needed;
    if (FileExists(path)) {
        // The upload's own success then sets the ring-back flag.
        StartCommand(kCmdUploadFile, path);
    } else {
        WriteLog("[CM] File not found: %s", path.c_str());
    }
}

int CCallManager::DownloadSpeedDialFile() {
    // Returns 1 on every path, including refusals. A download already running, or no live
    // connection, starts nothing.
    if (speedDialBusy_ || !state_.Connection().IsConnected()) {
        return 1;
    }
    WinProfile* profile = state_.ProfileConfig() ? state_.ProfileConfig()->GetProfile() : nullptr;
    CContactStore* contacts = profile ? profile->GetContactStore() : nullptr;
    if (contacts == nullptr) {
        return 1;
    }
    // Set before the command starts, so a second call made while this download runs returns at the
    // check above.
    speedDialBusy_ = true;
    const std::string path = contacts->GetSpeedDialPath();
    WriteLog("[CM] SD file path: %s", path.c_str());
    StartCommand(kCmdDownloadSpeedDial, path);
    return 1;
}

int CCallManager::DownloadPresenceFile() {
    // Returns 1 on every path. Without a connection or a profile, nothing is downloaded.
    if (!state_.Connection().IsConnected()) {
        return 1;
    }
    WinProfile* profile = state_.ProfileConfig() ? state_.ProfileConfig()->GetProfile() : nullptr;
    if (profile == nullptr) {
        return 1;
    }
    const std::string path = profile->GetPresenceFilePath();
    WriteLog("[CM] Prs file path: %s", path.c_str());
    StartCommand(kCmdDownloadPresenceList, path);
    return 1;
}

void CCallManager::OnSpeedDialFileReady(Message&) {
    WinProfile* profile = state_.ProfileConfig() ? state_.ProfileConfig()->GetProfile() : nullptr;
    CContactStore* contacts = profile ? profile->GetContactStore() : nullptr;
    // Rows are rebuilt only when the speed dial loads with a nonzero result and the pane is shown.
    // A failed load still clears the busy flag below.
    if (contacts != nullptr && contacts->LoadSpeedDial() != 0 && fileViews_ != nullptr &&
        fileViews_->IsSpeedDialPaneOn()) {
        fileViews_->RebuildContactRows(1);
    }
    speedDialBusy_ = false;
}

void CCallManager::OnPresenceFileReady(Message&) {
    // If the list cannot be loaded, registration is not told, so nothing waiting on the statuses
    // goes ahead.
    if (state_.ProfileConfig() == nullptr || !state_.ProfileConfig()->LoadPresenceStatuses()) {
        WriteLog("[CM] Failed to load presence list");
        return;
    }
    registration_.OnPresenceStatusesLoaded();
}

void CCallManager::OnVoiceMailList(Message& message) {
    const CallEventHeader* header = message.header.Get<CallEventHeader>();
    VoiceMailListEvent* list = message.payload.Get<VoiceMailListEvent>();
    // Only a list for the current voice-mail subscription is used. A zero subscription id rejects
    // every list, including one whose header id is also 0.
    if (header == nullptr || list == nullptr ||
        header->id != registration_.VoiceMailSubscription() ||
        registration_.VoiceMailSubscription() == 0) {
        return;
    }
    if (fileViews_ != nullptr) {
        // The list is the pane's from here: a mailbox of thousands is moved, not copied.
        fileViews_->OnVMListArrived(std::move(list->messages), std::move(list->prepared));
    }
}

namespace {

// Fails when there is no config or profile; otherwise returns what BuildVoiceMailFilePath returns,
// with path filled by it.
bool VoiceMailPath(const WinConfig* config, int32_t messageId, int64_t time, uint32_t flags,
                   std::string& path) {
    WinProfile* profile = config ? config->GetProfile() : nullptr;
    if (profile == nullptr) {
        return false;
    }
    return BuildVoiceMailFilePath(profile->GetVoiceMailFolder(), messageId, time, flags, path);
}

}  // namespace

// Returns 0 when no path can be built. Otherwise returns 1 only if the exchange accepts the delete
// request.
int CCallManager::DeleteVoiceMailFile(int32_t messageId, int64_t time, uint32_t flags) {
    std::string path;
    if (!VoiceMailPath(state_.ProfileConfig(), messageId, time, flags, path)) {
        return 0;
    }
    if (FileExists(path)) {
        // Playback of this message is stopped before the file is removed.
        if (playback_.IsPlayingMessage(messageId)) {
            StopWave();
        }
        const bool removed = std::remove(path.c_str()) == 0;
        WriteLog(removed ? "[CM] File %s  delete succeeded" : "[CM] File %s  delete failed",
                 path.c_str());
    }
    // The exchange is asked to delete the message even when there was no local copy. Without a
    // config, the extension sent is empty.
    const std::string ownPhone = state_.ProfileConfig()
                                     ? state_.ProfileConfig()->GetHudConfig().queueSipPhone
                                     : std::string();
    return state_.EventRequestsSender().DeleteVoiceMail(ownPhone, {messageId}) ? 1 : 0;
}

// Returns false only when no path can be built. A missing local file starts a download, whose
// result reaches the main window.
bool CCallManager::PlayVoiceMailFile(int32_t messageId, int64_t time, uint32_t flags,
                                     int64_t listedSize) {
    std::string path;
    if (!VoiceMailPath(state_.ProfileConfig(), messageId, time, flags, path)) {
        return false;
    }
    if (!FileExists(path)) {
        StartCommand(kCmdDownloadVoiceMail, path, messageId, listedSize);
        return true;
    }
    // A fax is handed to the file opener. Opening failures are only logged, and the call still
    // returns true.
    if ((flags & kVoiceMailFax) != 0) {
        if (fileOpener_ == nullptr || !fileOpener_->Open(path)) {
            WriteLog("Failed to open file. %s . LastError: %d", path.c_str(),
                     fileOpener_ ? fileOpener_->LastError() : 0);
        }
    } else if ((flags & kVoiceMailVoice) != 0) {
        // Calling this for the message that is playing stops it. Calling it for another message
        // switches playback to that one.
        if (playback_.IsPlaying()) {
            const int32_t stopped = playback_.MessageId();
            StopWave();
            if (stopped != messageId) {
                PlayWave(path, messageId);
            }
        } else {
            PlayWave(path, messageId);
        }
    }
    // A message with neither the fax nor the voice flag is neither opened nor played, but the call
    // still returns true.
    return true;
}

void CCallManager::PlayWave(const std::string& path, int32_t messageId) {
    // When no sound player is set, the reason shown is the no-player text rather than a player
    // error.
    if (!playback_.Start(soundPlayer_, path, messageId, Handle())) {
        ReportNotPlayed(messageId, soundPlayer_ != nullptr
                                       ? soundPlayer_->LastError()
                                       : strings::Load(StringId::kNoSoundPlayer));
        return;
    }
    if (fileViews_ != nullptr) {
        // Row state 1 marks the message's row as the one playing; StopWave sets it back to 0.
        fileViews_->SetActiveRow(1, messageId);
    }
}

void CCallManager::StopWave() {
    // Stop returns the id of the message that was playing, so the right row is cleared.
    const int32_t stopped = playback_.Stop(soundPlayer_);
    if (fileViews_ != nullptr) {
        fileViews_->SetActiveRow(0, stopped);
    }
}

void CCallManager::OnMciNotify(uint64_t notice, uint32_t device) {
    // Notices about a device other than the one playback uses are ignored.
    if (playback_.IsAboutOtherDevice(device)) {
        return;
    }
    // A finished, superseded or failed sound each end playback and clear the row. Only a failure
    // is reported to the operator.
    if ((notice == kSoundSuccessful || notice == kSoundSuperseded || notice == kSoundFailure) &&
        playback_.IsPlaying()) {
        const int32_t messageId = playback_.MessageId();
        StopWave();
        if (notice == kSoundFailure) {
            // An empty error falls back to the generic playback-failed text in ReportNotPlayed.
            ReportNotPlayed(messageId, soundPlayer_ != nullptr ? soundPlayer_->LastError() : "");
        }
    }
}

// The reason is taken by value so an empty one can be replaced here before it is logged and shown.
void CCallManager::ReportNotPlayed(int32_t messageId, std::string reason) {
    if (reason.empty()) {
        reason = strings::Load(StringId::kPlaybackFailed);
    }
    WriteLog("[CM] Voice mail %d was not played: %s\n", messageId, reason.c_str());
    if (fileViews_ != nullptr) {
        fileViews_->OnVoiceMailNotPlayed(messageId, reason);
    }
}
