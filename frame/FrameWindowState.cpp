#include "frame/FrameWindowState.h"

#include <QScopedValueRollback>

#include "base/WriteLog.h"
#include "frame/CMainFrame.h"
#include "frame/FrameChrome.h"
#include "profile/WinProfile.h"
#include "start/CHalyxApp.h"
#include "start/StartUpRules.h"

namespace {

// The placement's show command of a window state: 1 normal, 2 minimized, 3 maximized.
int ShowCommandOf(Qt::WindowStates state) {
    return state.testFlag(Qt::WindowMinimized) ? 2 : state.testFlag(Qt::WindowMaximized) ? 3 : 1;
}

Qt::WindowStates StateAfter(int command, Qt::WindowStates state) {
    switch (command) {
        case CMainFrame::kScMinimize:
            return state | Qt::WindowMinimized;
        case CMainFrame::kScMaximize:
            return (state & ~Qt::WindowMinimized) | Qt::WindowMaximized;
        default:
            // A minimized window comes back as it was before; any other returns to normal.
            return state.testFlag(Qt::WindowMinimized)
                       ? state & ~Qt::WindowMinimized
                       : state & ~(Qt::WindowMaximized | Qt::WindowFullScreen);
    }
}

}  // namespace

bool FrameWindowState::OnSysCommand(int command) {
    return Handle(command, frame_.windowState(), true);
}

bool FrameWindowState::Handle(int command, Qt::WindowStates before, bool carryOut) {
    switch (command) {
        case CMainFrame::kScMinimize:
            minimized_ = true;
            break;
        case CMainFrame::kScMaximize:
            maximized_ = true;
            minimized_ = false;
            break;
        case CMainFrame::kScClose:
            if (!frame_.IsClosing()) {
                return false;
            }
            closed_ = true;
            frame_.close();
            return true;
        case CMainFrame::kScRestore:
            WriteLog("Restore main form. %d\n", ShowCommandOf(before));
            if (!minimized_) {
                maximized_ = false;
            }
            minimized_ = false;
            break;
        default:
            return true;
    }
    // The window changes place: what floats beside it would stay behind.
    frame_.Chrome().HidePopups();
    if (carryOut) {
        // The state change this makes is the command itself, not another one from the desktop.
        const QScopedValueRollback<bool> carrying(carryingOut_, true);
        frame_.setWindowState(StateAfter(command, frame_.windowState()));
    }
    return true;
}

void FrameWindowState::OnStateChange(Qt::WindowStates before) {
    if (carryingOut_) {
        return;
    }
    // The desktop (its buttons and keys, the taskbar) has already changed the state: the frame
    // takes it as the command that would have made the change.
    const Qt::WindowStates now = frame_.windowState();
    const bool wasMinimized = before.testFlag(Qt::WindowMinimized);
    const bool isMinimizedNow = now.testFlag(Qt::WindowMinimized);
    const bool wasMaximized = before.testFlag(Qt::WindowMaximized);
    const bool isMaximizedNow = now.testFlag(Qt::WindowMaximized);
    if (!wasMinimized && isMinimizedNow) {
        Handle(CMainFrame::kScMinimize, before, false);
    } else if (wasMinimized && !isMinimizedNow) {
        Handle(CMainFrame::kScRestore, before, false);
    } else if (!isMinimizedNow && !wasMaximized && isMaximizedNow) {
        Handle(CMainFrame::kScMaximize, before, false);
    } else if (!isMinimizedNow && wasMaximized && !isMaximizedNow) {
        Handle(CMainFrame::kScRestore, before, false);
    }
}

void FrameWindowState::ToggleMaximizeTo(const QRect& workArea) {
    if (frame_.windowState().testFlag(Qt::WindowMaximized)) {
        // Maximized by the desktop: the desktop's restore gives the window its rectangle back.
        OnSysCommand(CMainFrame::kScRestore);
        frame_.Chrome().LayoutCaptionButtons();
        frame_.update();
        return;
    }
    if (!maximized_ && workArea.isEmpty()) {
        return;
    }
    // What floats beside the window would stay at the old place.
    frame_.Chrome().HidePopups();
    if (!maximized_) {
        normalRect_ = frame_.geometry();
        frame_.setGeometry(workArea);
    } else {
        frame_.setGeometry(normalRect_);
    }
    maximized_ = !maximized_;
    frame_.Chrome().LayoutCaptionButtons();
    frame_.update();
}

void FrameWindowState::PlaceAtFirstShow(const QRect& area) {
    WinProfile* profile = frame_.App().GetProfile();
    if (profile == nullptr || area.isEmpty()) {
        return;
    }
    WinLayout& layout = profile->GetLayout();
    const Rect work{area.left(), area.top(), area.left() + area.width(),
                    area.top() + area.height()};
    layout.mainRect = StartUpRules::FitToWorkArea(layout.mainRect, work, kFirstShowMinHeight);
    const Rect& r = layout.mainRect;
    normalRect_ = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    maximized_ = layout.showState == WinLayout::kShowMaximized;
    frame_.setGeometry(maximized_ ? area : normalRect_);
}

void FrameWindowState::StorePlacement() {
    WinProfile* profile = frame_.App().GetProfile();
    if (profile == nullptr) {
        return;
    }
    WinLayout* layout = &profile->GetLayout();
    // A maximized window is saved as maximized with the rectangle it had before, whether the
    // system or the frame's own button maximized it: the next start shows it maximized, and its
    // button gives that rectangle back.
    const bool systemMaximized = frame_.isMaximized();
    layout->showState = systemMaximized || maximized_ ? WinLayout::kShowMaximized : 0;
    const QRect g = maximized_ && !systemMaximized && normalRect_.isValid() ? normalRect_
                    : systemMaximized || frame_.isMinimized() ? frame_.normalGeometry()
                                                              : frame_.geometry();
    if (g.isValid()) {
        layout->mainRect = Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
}
