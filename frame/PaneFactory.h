#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

#include "platform/TargetHandle.h"

class CConsoleWndBase;
class CMainFrame;
class QWidget;

// The own extension's presence as the own card keeps it: offline, and the command of its current
// status (the frame's status submenu marks it).
struct OwnPresence {
    bool offline = false;
    int statusCommand = 0;
};

// Makes the main frame's panes. The pane classes live in the folders above the shell, so the
// program hands the frame its makers; the frame is not created without every pane and the watch
// view. The dialer's pane is the call manager's dialer as well.
struct PaneFactory {
    using Make = std::function<std::unique_ptr<CConsoleWndBase>(CMainFrame& frame)>;

    Make dialer;
    Make history;
    Make messenger;
    Make contacts;
    Make voiceMail;
    // Rebuilds the contacts pane's list from the contact store.
    std::function<void(CConsoleWndBase& contacts)> refreshContacts;
    // Deletes one kind of calls (0, 1, 2, or 6 for all) from the history pane.
    std::function<void(CConsoleWndBase& history, int view)> clearHistory;
    // The operator's Clear History: asks first, naming what goes, and deletes as clearHistory
    // does on a yes.
    std::function<void(CMainFrame& frame, CConsoleWndBase& history, int view)> askClearHistory;
    // Deletes the whole message history from the messenger pane.
    std::function<void(CConsoleWndBase& messenger)> clearMessages;
    // Where the messenger takes WM_SHOW_MESSENGER (the frame passes it on); empty: not at all.
    std::function<TargetHandle(CConsoleWndBase& messenger)> messengerTarget;
    // What the messenger's last-message key reads out of the last message that arrived.
    std::function<QString(const CConsoleWndBase& messenger)> lastMessageReadOut;
    // The watch view, a child of parent that also serves the call manager's card calls.
    std::function<QWidget*(CMainFrame& frame, QWidget* parent)> watchView;
    // The pointer went onto the frame's border: a card's pending pop-up is cancelled.
    std::function<void(QWidget& watchView)> cancelCardHover;
    // The own presence the watch view's cards keep, for the frame's status submenu; none: online,
    // no status chosen.
    std::function<OwnPresence(QWidget& watchView)> ownPresence;
    // The status-text dialog of the own card, opened from the frame's status submenu.
    std::function<void(CMainFrame& frame)> editStatusText;
};
