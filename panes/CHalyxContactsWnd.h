#pragma once

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "controls/CHalyxButton.h"
#include "controls/CSearchTextBox.h"
#include "frame/CListenerPane.h"
#include "lists/CHalyxContactsList.h"
#include "platform/TargetHandle.h"
#include "platform/qt/PointerSource.h"

class CContactStore;
class MessageTarget;

struct WinLayout;

// The docked pane of directory contacts. One window serves three kinds: 0 the speed-dial list
// the exchange provides, 1 Outlook contacts, 2 the directory; each shows its source of the
// contact store under a search box. It takes in the lists the store's loaders hand over when
// their notice arrives, empties the speed-dial list when the link ends, and on activation shows
// its kind's source (fetching the speed-dial list again when nothing is searched). GUI thread.
class CHalyxContactsWnd : public CListenerPane {
    Q_OBJECT

public:
    enum ControlId : int { kIdSearchButton = 1073, kIdSearchEdit = 1074, kIdSearchBox = 1084 };
    enum Picture : int { kSearchPicture = 525, kSpeedDialIcon = 532, kContactsIcon = 527 };
    static constexpr int kSearchFontSize = 100;  // tenths of a point

    // store: the profile's contact store (null without a profile: nothing is listed).
    // pointer: where the tree reads the pointer (outlives the pane).
    explicit CHalyxContactsWnd(CContactStore* store, QWidget* parent = nullptr,
                               const PointerSource& pointer = PointerSource::Screen());
    ~CHalyxContactsWnd() override;

    // The kind from the layout (when given), the search box, the button and the list; the
    // store's source follows the kind. False when a part cannot be made.
    bool Create(const WinLayout* layout, const TargetHandle& mainWindow);

    // The operator's search (Enter, the button); the directory tells what it found.
    void OnSearch();
    void SetActive(int active, int redraw) override;
    void OnDisconnected(int32_t cause) override;
    void RefreshContacts();
    // The store's loader of the source finished: its list is taken in, and shown when the pane
    // shows that source. 0.
    int OnContactsLoaded(int source);
    // Where the store's loaded notice is relayed to (made on the GUI thread's loop).
    TargetHandle NoticeTarget();

    CHalyxContactsList* List() const { return list_; }
    CSearchTextBox* SearchBox() const { return search_; }
    // The text of the search box.
    std::string SearchText() const;
    CHalyxButton* SearchButton() const { return button_; }
    // Where the pane says why a search cannot run, or that it found nobody (hidden otherwise).
    QLabel* SearchNotice() const { return notice_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Sees the messages of the pane's windows before they do: a pointer elsewhere in the pane
    // takes the search box's hover look away while the box has no focus, Enter in the box
    // searches, and the wheel over the unfocused box scrolls the list.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    // The kind's title icon, and the names of the search box and button.
    void ShowKindIcon();
    // The directory kind without usable settings says why over its list, and logs it; true
    // when the search can run. A search that ran and found nobody says so there too.
    bool ShowSearchNotice();
    void ShowSearchNotice(const QString& text);
    void HideSearchNotice();
    // Applies the search box's text to the kind's source; told: the operator asked for it.
    void Search(bool told);
    // The directory's results are drawn where a reader does not look: each search, and each
    // result that comes, is told once as how many it found (or that it found nobody).
    void TellDirectoryFound();

    CContactStore* store_;
    const PointerSource& pointer_;
    TargetHandle mainWindow_;
    QPointer<CSearchTextBox> search_;
    QPointer<CHalyxButton> button_;
    QPointer<CHalyxContactsList> list_;
    QPointer<QLabel> notice_;
    QImage speedDialIcon_;
    QImage contactsIcon_;
    std::unique_ptr<MessageTarget> notices_;
    bool created_ = false;
    // The notice was spoken by the last look at the search.
    bool noticeSpoken_ = false;
    // A notice that changes is spoken at once (an activation's once the frame is done with it).
    bool speakNotices_ = true;
    // An activation's notice waits to be spoken once the frame is done with the pane.
    bool noticeQueued_ = false;
    // The mode whose activation last selected the search box's text.
    int selectedForKind_ = -1;
};
