#pragma once

#include <array>

#include "frame/PaneFactory.h"

class CCallManager;
class CConsoleWndBase;
class CDragDropMgr;
class CardViewServices;
class DialerServices;
class FrameClientArea;
class QWidget;

// The frame's contents as the program's makers build them: the watch view and the five docked
// panes, each named and numbered, children of the client area, the call manager's listeners and
// in drag and drop; and the panes found again by their control ids. The widgets belong to the
// client area. GUI thread.
class FramePanes {
public:
    explicit FramePanes(PaneFactory makers) : makers_(std::move(makers)) {}

    // Makes the watch view and the panes and registers them; false (with the log saying which)
    // when one cannot be made, or the view or the phone pane does not serve the call manager.
    bool Create(CMainFrame& frame, FrameClientArea& client, CCallManager& calls,
                CDragDropMgr& dragDrop);

    const PaneFactory& Makers() const { return makers_; }
    // Null until made.
    QWidget* Watch() const { return watch_; }
    CardViewServices* CardView() const { return cardView_; }
    DialerServices* PhoneServices() const { return dialerServices_; }
    CConsoleWndBase* Dialer() const { return dialer_; }
    CConsoleWndBase* History() const { return history_; }
    CConsoleWndBase* Messenger() const { return messenger_; }
    CConsoleWndBase* Contacts() const { return contacts_; }
    CConsoleWndBase* VoiceMail() const { return voiceMail_; }
    // The pane with that control id; null when none has it.
    CConsoleWndBase* WithControlId(int controlId) const;
    // The pane's control id; 0 for no pane of the frame's.
    int IdOfPane(const CConsoleWndBase* pane) const;

private:
    std::array<CConsoleWndBase*, 5> All() const {
        return {dialer_, history_, messenger_, contacts_, voiceMail_};
    }
    bool CreateWatchView(CMainFrame& frame, FrameClientArea& client);

    PaneFactory makers_;
    QWidget* watch_ = nullptr;
    CardViewServices* cardView_ = nullptr;      // the watch view's card services
    DialerServices* dialerServices_ = nullptr;  // the phone pane's
    CConsoleWndBase* dialer_ = nullptr;
    CConsoleWndBase* history_ = nullptr;
    CConsoleWndBase* messenger_ = nullptr;
    CConsoleWndBase* contacts_ = nullptr;
    CConsoleWndBase* voiceMail_ = nullptr;
};
