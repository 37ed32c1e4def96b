#include "shutdown/FrameShutDown.h"

#include <QString>
#include <QWidget>
#include <string>

#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "controls/CDimWnd.h"
#include "desktop/TrayHooks.h"
#include "history/CHistoryManager.h"
#include "resources/Resources.h"
#include "shutdown/ShutDownHost.h"

void FrameShutDown::OnExit() {
    WriteLog("[MAIN] Exit\n");
    if (frame_.IsSettingsOrUpdateWindowOpen()) {
        return;
    }
    if (!frame_.IsClosing() && frame_.IsMade()) {
        exitChosen_ = true;
    }
    Begin();
}

void FrameShutDown::Begin() {
    if (frame_.IsClosing() || !frame_.IsMade()) {
        return;
    }
    // First of all, before anything logs or looks at a file: the whole exit ends within its
    // bound whatever the disk does.
    frame_.BoundExit(exitChosen_);
    CCallManager* calls = frame_.CallManager();
    frame_.SetClosingFlag();
    frame_.AbortUpdateCheck();
    if (frame_.Window().isVisible()) {
        ShowDimmedText(Resources::String(StringId::kClosingConnections), true);
    }
    if (calls != nullptr) {
        calls->BeginShutDown();
    }
    frame_.CurrentTrayHooks().HideIcon();
    if (calls != nullptr) {
        calls->Disconnect(true, true);
    }
    // What the exit writes starts now, where the GUI thread does not wait for it; the window's
    // place does not change while the console closes.
    frame_.StorePlacement();
    frame_.BeginExitWrites(exitChosen_);
    if (CHistoryManager* history = frame_.History()) {
        history->BeginExit();
    }
    commandTicks_ = 0;
    totalTicks_ = 0;
    frame_.StartTicks(kIntervalMs);
}

void FrameShutDown::OnTick() {
    CCallManager* calls = frame_.CallManager();
    ++totalTicks_;
    const bool overdue = totalTicks_ >= kLimitTicks;
    if (!overdue) {
        if (calls != nullptr && !calls->Connection().IsDisconnected()) {
            return;
        }
        if (frame_.IsUpdateCheckRunning()) {
            return;
        }
        // The workers' commands get a bounded number of ticks to end; the GUI thread never
        // blocks on them.
        if (++commandTicks_ <= kCommandTicks && calls != nullptr && !calls->WaitForCommands(0)) {
            return;
        }
    } else if (totalTicks_ == kLimitTicks) {
        TellUnended(LinkSideUnended(), "closing without it");
    }
    // The layout's and the history's last writes end on threads of their own while the window
    // goes on; the save that follows then finds nothing to wait for.
    if (ExitWritesPending()) {
        if (totalTicks_ < kWritesLimitTicks) {
            return;
        }
        TellUnended(WritesUnended(), "saving and closing anyway");
    }
    frame_.StopTicks();
    commandTicks_ = 0;
    Finish();
}

std::string FrameShutDown::LinkSideUnended() const {
    const CCallManager* calls = frame_.CallManager();
    std::string unended;
    const auto add = [&unended](const char* part) {
        unended += (unended.empty() ? "" : ", ") + std::string(part);
    };
    if (calls != nullptr && !calls->Connection().IsDisconnected()) {
        add("the link");
    }
    if (frame_.IsUpdateCheckRunning()) {
        add("the update check");
    }
    // The commands are waited for only once the link has closed, and only so long.
    if (unended.empty() && commandTicks_ <= kCommandTicks && calls != nullptr &&
        !calls->WaitForCommands(0)) {
        add("the workers' commands");
    }
    return unended;
}

std::string FrameShutDown::WritesUnended() {
    std::string unended;
    if (frame_.AppWritesPending()) {
        unended = "the layout and settings writer";
    }
    CHistoryManager* history = frame_.History();
    if (history != nullptr && history->WritesPending()) {
        unended += (unended.empty() ? "" : ", ") + std::string("the history's writer");
    }
    return unended;
}

void FrameShutDown::TellUnended(const std::string& unended, const char* outcome) {
    if (!unended.empty()) {
        WriteLog("[MAIN] Not ended in time: %s; %s\n", unended.c_str(), outcome);
    }
}

void FrameShutDown::ShowDimmedText(const QString& text, bool first) {
    CDimWnd& dim = frame_.Dimmer();
    dim.SetText(text);
    if (dim.isVisible()) {
        if (dim.IsPainted()) {
            dim.RedrawBox();
        } else {
            dim.Timers().Set(CDimWnd::kTimerRedraw, CDimWnd::kRedrawIntervalMs);
        }
    }
    if (first) {
        dim.Show(frame_.Window());
    }
}

void FrameShutDown::Finish() {
    if (saved_) {
        return;
    }
    CDimWnd& dim = frame_.Dimmer();
    if (dim.isVisible()) {
        // The save keeps the loop busy: a fade still playing ends now, so that the box says
        // what happens before it starts.
        dim.EndFade();
        ShowDimmedText(Resources::String(StringId::kSavingConfiguration), false);
    }
    frame_.StorePlacement();
    frame_.SaveConfiguration(exitChosen_);
    saved_ = true;
    frame_.CloseSaved();
}

bool FrameShutDown::ExitWritesPending() {
    CHistoryManager* history = frame_.History();
    return frame_.AppWritesPending() || (history != nullptr && history->WritesPending());
}
