#pragma once

#include <QRect>
#include <Qt>

class CMainFrame;

// The frame's window state as the frame keeps it: minimised, maximised (by the frame's own button,
// which covers the work area, or by the desktop), the rectangle a restore gives back, and the
// window commands (minimise, maximise, restore, close) whether the frame gives them or the
// desktop's buttons, keys and taskbar already carried them out. GUI thread.
class FrameWindowState {
public:
    explicit FrameWindowState(CMainFrame& frame) : frame_(frame) {}

    // A window command, carried out unless it was swallowed (then false).
    bool OnSysCommand(int command);
    // The desktop changed the window's state: taken as the command that would have made the
    // change. A change the frame's own command makes is no command of its own.
    void OnStateChange(Qt::WindowStates before);
    // The frame's own maximize to the work area, or back to the rectangle it had.
    void ToggleMaximizeTo(const QRect& workArea);
    // At the first showing: the stored rectangle is fitted to the work area once more, or the
    // window covers it when it was saved maximized.
    void PlaceAtFirstShow(const QRect& workArea);
    // The window's placement into the layout: its normal rectangle and whether it is maximized.
    void StorePlacement();

    bool IsMinimized() const { return minimized_; }
    bool IsMaximized() const { return maximized_; }
    QRect NormalRect() const { return normalRect_; }
    // The window came back from the tray or the taskbar: it is no longer minimised.
    void ShownAgain() { minimized_ = false; }
    // The window may close: the shut-down has ended.
    bool IsClosed() const { return closed_; }
    void MarkClosed() { closed_ = true; }

private:
    static constexpr int kFirstShowMinHeight = 480;

    // The flags and the log of a window command taken from the window state it starts in; with
    // carryOut the window's state then changes as the command says.
    bool Handle(int command, Qt::WindowStates before, bool carryOut);

    CMainFrame& frame_;
    QRect normalRect_;
    bool maximized_ = false;
    bool minimized_ = false;
    bool closed_ = false;
    // A window command is changing the window's state: that change is no command of its own.
    bool carryingOut_ = false;
};
