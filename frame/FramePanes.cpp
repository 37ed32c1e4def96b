/*
 * Builds the frame's contents through the makers held in FramePanes. Create first makes the watch
 * view, then the five docked panes in a fixed order, and stops at the first one that cannot be
 * made. Each pane that is made gets a name and a control id and is parented to the client area.
 * Once all exist, the panes are subscribed to the call manager, handed to the client area and,
 * where they take part, registered with drag and drop. WithControlId and IdOfPane search the five
 * panes for later lookups and skip any pane not yet made.
 */
#include "frame/FramePanes.h"

#include <QWidget>

#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "calls/CardViewServices.h"
#include "calls/DialerServices.h"
#include "controls/WindowUtilities.h"
#include "frame/CConsoleWndBase.h"
#include "frame/CDragDropMgr.h"
#include "frame/FrameClientArea.h"
#include "paneids/FrameIds.h"
#include "paneids/PaneKind.h"
#include "profile/WinLayout.h"

namespace {

// Returns null when the maker is empty or makes nothing. Otherwise the pane leaves the unique_ptr
// only after it is named and numbered, and from then on it belongs to the client area as its Qt
// parent.
CConsoleWndBase* MakePane(const PaneFactory::Make& make, CMainFrame& frame, FrameClientArea& client,
                          int id, const char* name) {
    std::unique_ptr<CConsoleWndBase> pane = make ? make(frame) : nullptr;
    if (!pane) {
        return nullptr;
    }
    pane->setObjectName(name);
    SetControlId(pane.get(), id);
    CConsoleWndBase* window = pane.release();
    // The client area takes the pane as its child.
    window->setParent(&client);
    return window;
}

}  // namespace

bool FramePanes::CreateWatchView(CMainFrame& frame, FrameClientArea& client) {
    // The view serves the call manager's card calls as well.
    QWidget* view = makers_.watchView ? makers_.watchView(frame, &client) : nullptr;
    // A view that does not offer card services is deleted and counts as a failure, so watch_ stays
    // null. An empty maker gives a null view, which leads to the same log line.
    cardView_ = dynamic_cast<CardViewServices*>(view);
    if (cardView_ == nullptr) {
        WriteLog("Failed to create view window\n");
        delete view;
        return false;
    }
    watch_ = view;
    watch_->setObjectName("watchView");
    SetControlId(watch_, kIdWatchView);
    client.SetWatchView(watch_);
    return true;
}

bool FramePanes::Create(CMainFrame& frame, FrameClientArea& client, CCallManager& calls,
                        CDragDropMgr& dragDrop) {
    if (!CreateWatchView(frame, client)) {
        return false;
    }
    struct Made {
        CConsoleWndBase*& pane;
        const PaneFactory::Make& make;
        int id;
        const char* name;
        const char* failure;
    };
    // Each row binds a member by reference, so the loop fills dialer_, history_, messenger_,
    // contacts_ and voiceMail_ in this order. A failure returns at once: the panes made so far
    // stay set and parented, but they do not listen and are not laid out.
    const Made made[] = {
        {dialer_, makers_.dialer, kIdDialer, "dialerPane", "Failed to create dialer window\n"},
        {history_, makers_.history, kIdHistory, "historyPane", "Failed to create history window\n"},
        {messenger_, makers_.messenger, kIdMessenger, "messengerPane",
         "Failed to create messenger window\n"},
        {contacts_, makers_.contacts, kIdContacts, "contactsPane",
         "Failed to create contacts window\n"},
        {voiceMail_, makers_.voiceMail, kIdVoiceMail, "voiceMailPane",
         "Failed to create voice mail window\n"},
    };
    for (const Made& m : made) {
        m.pane = MakePane(m.make, frame, client, m.id, m.name);
        if (m.pane == nullptr) {
            WriteLog("%s", m.failure);
            return false;
        }
    }
    // The phone pane is the call manager's dialer as well.
    dialerServices_ = dynamic_cast<DialerServices*>(dialer_);
    if (dialerServices_ == nullptr) {
        WriteLog("%s", made[0].failure);
        return false;
    }
    for (CConsoleWndBase* pane : {dialer_, history_, messenger_, voiceMail_, contacts_}) {
        calls.AddListener(*pane);
    }
    WinLayout* layout = client.Layout();
    // The contacts pane carries whichever contact source the layout has open.
    for (int kind : {kPaneSpeedDial, kPaneContacts, kPaneLdap}) {
        if (layout != nullptr && layout->IsPaneOn(kind) != 0) {
            contacts_->SetKind(kind);
            break;
        }
    }
    for (CConsoleWndBase* pane : {contacts_, dialer_, history_, messenger_, voiceMail_}) {
        client.AddPane(pane);
    }
    // The windows that take part in drag and drop; the lists inside the panes that serve as
    // sources are found by their control ids.
    dragDrop.Register(watch_, CDragDropMgr::kTarget);
    dragDrop.Register(dialer_, CDragDropMgr::kTarget);
    dragDrop.Register(messenger_, CDragDropMgr::kTarget);
    // Each id is matched against every descendant of the client area, because findChildren
    // searches recursively. Every window with that id in any pane is registered as a source, not
    // only the first one found.
    for (int id : {kIdMessageList, kIdContactsTree, kIdCallHistoryList, kIdVoiceMailList}) {
        for (QWidget* window : client.findChildren<QWidget*>()) {
            if (ControlIdOf(window) == id) {
                dragDrop.Register(window, CDragDropMgr::kSource);
            }
        }
    }
    return true;
}

// Unmade panes are skipped. If two panes share an id, the first in dialer, history, messenger,
// contacts, voice mail order wins.
CConsoleWndBase* FramePanes::WithControlId(int controlId) const {
    for (CConsoleWndBase* pane : All()) {
        if (pane != nullptr && ControlIdOf(pane) == controlId) {
            return pane;
        }
    }
    return nullptr;
}

// The null check keeps a null argument from matching an unmade pane. The watch view also answers
// 0, since it is not among the five.
int FramePanes::IdOfPane(const CConsoleWndBase* pane) const {
    for (CConsoleWndBase* own : All()) {
        if (own != nullptr && own == pane) {
            return ControlIdOf(own);
        }
    }
    return 0;
}
