/*
 * Answers the shut-down sequence's questions and requests by passing each one to the main frame,
 * to its setup and update-check objects, or to the application behind it. Only the frame reference
 * is kept. The objects the frame may lack (the setup windows, the update check and the profile)
 * are checked for null, and their queries then answer false or null.
 */
#include "frame/FrameShutDownHost.h"

#include "frame/CMainFrame.h"
#include "frame/FrameUpdateCheck.h"
#include "frame/SetupWindows.h"
#include "profile/WinProfile.h"
#include "start/CHalyxApp.h"

// The frame counts as made when its handle converts to true.
bool FrameShutDownHost::IsMade() const {
    return static_cast<bool>(frame_.Handle());
}

bool FrameShutDownHost::IsClosing() const {
    return frame_.IsClosing();
}

QWidget& FrameShutDownHost::Window() {
    return frame_;
}

CDimWnd& FrameShutDownHost::Dimmer() {
    return frame_.Dimmer();
}

TrayHooks& FrameShutDownHost::CurrentTrayHooks() {
    return frame_.CurrentTrayHooks();
}

void FrameShutDownHost::StorePlacement() {
    frame_.StorePlacement();
}

// The mouse-outside timer is stopped before the shut-down timer starts, so it no longer fires
// while the frame ends.
void FrameShutDownHost::StartTicks(int intervalMs) {
    frame_.StopFrameTimer(CMainFrame::kTimerMouseOutside);
    frame_.StartFrameTimer(CMainFrame::kTimerShutDown, intervalMs);
}

void FrameShutDownHost::StopTicks() {
    frame_.StopFrameTimer(CMainFrame::kTimerShutDown);
}

void FrameShutDownHost::CloseSaved() {
    frame_.CloseSaved();
}

// True when either window is open. A missing setup or update check counts as closed.
bool FrameShutDownHost::IsSettingsOrUpdateWindowOpen() const {
    const SetupWindows* setup = frame_.Setup();
    const FrameUpdateCheck* updates = frame_.Updates();
    return (setup != nullptr && setup->IsWindowOpen()) ||
           (updates != nullptr && updates->IsWindowOpen());
}

CCallManager* FrameShutDownHost::CallManager() {
    return frame_.CallManager();
}

void FrameShutDownHost::AbortUpdateCheck() {
    if (FrameUpdateCheck* updates = frame_.Updates()) {
        updates->Abort();
    }
}

// Running here means the update check holds an updater; without an update check the answer is
// false.
bool FrameShutDownHost::IsUpdateCheckRunning() const {
    const FrameUpdateCheck* updates = frame_.Updates();
    return updates != nullptr && updates->HasUpdater();
}

void FrameShutDownHost::SetClosingFlag() {
    frame_.App().SetClosingFlag();
}

void FrameShutDownHost::BoundExit(bool attended) {
    frame_.App().BoundExit(attended);
}

void FrameShutDownHost::BeginExitWrites(bool attended) {
    frame_.App().BeginExitWrites(attended);
}

bool FrameShutDownHost::AppWritesPending() const {
    return frame_.App().ExitWritesPending();
}

void FrameShutDownHost::SaveConfiguration(bool attended) {
    frame_.App().SaveConfiguration(attended);
}

// Null when the application has no profile.
CHistoryManager* FrameShutDownHost::History() {
    WinProfile* profile = frame_.App().GetProfile();
    return profile != nullptr ? profile->GetHistoryManager() : nullptr;
}
