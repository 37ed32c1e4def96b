#pragma once

#include <QString>

#include "desktop/DesktopNotifier.h"

class CConsoleWndBase;
struct DockDragState;
struct WinLayout;

// What a docked pane needs of the frame that holds it. Calls are synchronous, on the GUI thread.
class PaneHost {
public:
    virtual ~PaneHost() = default;

    // The signed-in profile's window layout; null without a profile (the pane then skips it).
    virtual WinLayout* Layout() = 0;
    // The one record of a dragged pane.
    virtual DockDragState& DockDrag() = 0;
    // Whether the top-level frame is the active window (the frame-top band's colour).
    virtual bool IsFrameActive() const = 0;

    virtual void ShowPane(int kind, bool open) = 0;
    // Chooses and highlights the pane the dragged one would dock on; false when there is none.
    virtual bool FindDockTarget(CConsoleWndBase& dragged, CConsoleWndBase*& target) = 0;
    // A pane became active by a click or the focus: the others are deactivated.
    virtual void OnPaneActivated(CConsoleWndBase& pane) = 0;
    // A pane was switched inactive: it is the last active pane, which the frame hands numbers
    // meant for no pane in particular.
    virtual void OnPaneDeactivated(CConsoleWndBase& pane) = 0;
    // A dragged pane was released over a target (the record names both): they swap places.
    virtual void OnDockDragEnd() = 0;
    // A notice the operator must not miss (a message, a missed call, new voice mail): the frame
    // sends it to the desktop where there is no tray or its window is hidden.
    virtual void NotifyDesktop(DesktopNotifier::Kind kind, const ShownString& title,
                               const ShownString& text) {
        (void)kind;
        (void)title;
        (void)text;
    }
};
