#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/NumberedTimers.h"
#include "frame/DragDropMessages.h"
#include "lists/ContactsTreeLayout.h"
#include "platform/TargetHandle.h"
#include "platform/qt/PointerSource.h"
#include "popups/HoverPopup.h"
#include "popups/RecordPopup.h"

class CContactStore;
class CHalyxContactsList;
class Picture;

// The drawing window of the contacts list: every contact of the shown source is a row with its
// name (and, for Outlook and directory contacts, its picture) that opens on a click to show its
// labelled numbers. A double-clicked number goes to the dialer and the messenger; a pressed
// number or picture can be dragged. Rows point into the contact store and are rebuilt after
// every change of source, filter, scroll position, size or open state; a pressed picture is
// copied at once, so a source that reloads before the drag starts leaves it intact. A pointer
// resting on a contact's picture shows the picture enlarged in the tree's pop-up; the hover
// contact is held by id, so a reloaded source cannot leave it dangling. GUI thread.
class CHalyxContactsTreeCtrl : public QWidget, public DragDropWindow {
    Q_OBJECT

public:
    static constexpr int kControlId = 1075;
    static constexpr int kDefaultPicture = 540;
    static constexpr uint32_t kTimerHover = HoverPopup::kHoverTimer;
    // Looks where the pointer is while a picture is open or about to open.
    static constexpr uint32_t kTimerPointerWatch = HoverPopup::kWatchTimer;
    // The pop-up that shows a contact's picture at a screen point (its top-left corner).
    using PicturePopup = RecordPopup<QImage>;

    // pointer: where the tree reads the pointer (outlives the tree).
    explicit CHalyxContactsTreeCtrl(CHalyxContactsList& list, QWidget* parent = nullptr,
                                    const PointerSource& pointer = PointerSource::Screen());
    ~CHalyxContactsTreeCtrl() override;

    // Lays the shown contacts out at the list's scroll position and sets the scroll bar.
    void RebuildRows();
    // The number a drag carries; the hover pop-ups stay off until the drag ends.
    std::string TakeDragText();
    const QImage& DragPicture() const { return dragPicture_; }
    bool AllowTextDrag() const { return !dragText_.empty(); }
    bool AllowPictureDrag() const { return !dragPicture_.isNull(); }
    void EnableHoverPopups(bool on) { hoverPopups_ = on; }
    bool HoverPopupsEnabled() const { return hoverPopups_; }
    // The picture pop-up (owned; a CContactInfoWnd until another is set); without one a resting
    // pointer shows nothing.
    void SetPicturePopup(std::unique_ptr<PicturePopup> popup);
    // The hover timer and the pointer watch (tests call it).
    void OnTimer(uint32_t id);
    const HoverTracker& Hover() const { return hover_.Tracker(); }
    NumberedTimers& Timers() { return timers_; }

    // Answers the drag manager's questions after a press, makes the payload when the drag starts
    // (the number, else the picture) and shows the pop-ups again when the drag has ended.
    int64_t OnDragDropMessage(const DragDropMessage& message) override;

    const std::vector<CHalyxContact*>& Rows() const { return rows_; }
    // The list the tree draws for: its store, source and filter.
    CHalyxContactsList& List() const { return list_; }
    int Total() const { return total_; }
    int ContactRowHeight() const;
    int NumberRowHeight() const { return numberRowHeight_; }
    const QImage& DefaultPicture() const { return defaultPicture_; }

    // Told each time a contact opens (true) or closes, after listeners heard its new state.
    void SetOpenedListener(std::function<void(bool)> listener) {
        openedListener_ = std::move(listener);
    }

    // The keyboard's place in the tree: a contact (by id) and one of its numbers, or its name
    // row (number -1); none until the keyboard came.
    std::optional<uint64_t> CurrentContact() const { return currentContact_; }
    // The keyboard's number of its open contact; -1 on the name row.
    int CurrentNumber() const;
    // Puts the keyboard on a contact's name row (none: on no row), as a reader selects it; false
    // when the tree shows no contact with the id.
    bool SelectContact(std::optional<uint64_t> id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // The arrows walk the names and the numbers of the open contacts; Right and Left (Space)
    // open and close a contact; Return calls the number, or a contact's default number.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ContactsTreeMetrics Metrics() const;
    CHalyxContact* FindRow(int64_t id) const;
    QWidget* PopupWindow() const;
    // The hover timer's end: the contact's picture enlarged, when it has one.
    void ShowPicture(std::optional<int64_t> row);
    // The keyboard's contact in the tree's source, with its place; null when it is gone.
    CHalyxContact* Current(size_t& index) const;
    // Opens or closes the contact as a press on its name does.
    void SetOpen(CHalyxContact& contact, bool open);
    // Scrolls until the keyboard's row shows whole, and repaints.
    void ShowCurrent();
    // Listeners hear that the contact opened or closed.
    void TellOpened(const CHalyxContact& contact);
    // Listeners hear of the row the keyboard moved to from the one it was on.
    void TellKeyboardRow(std::optional<uint64_t> contactBefore, int numberBefore);

    CHalyxContactsList& list_;
    QFont nameFont_;
    QFont numberFont_;
    int nameLineHeight_ = 0;
    int numberRowHeight_ = 0;
    QImage defaultPicture_;
    std::vector<CHalyxContact*> rows_;
    int total_ = 0;
    std::optional<uint64_t> currentContact_;
    int currentNumber_ = -1;
    std::string dragText_;
    QImage dragPicture_;
    bool hoverPopups_ = true;
    std::unique_ptr<PicturePopup> popup_;
    std::function<void(bool)> openedListener_;
    NumberedTimers timers_;
    const PointerSource& pointer_;
    HoverPopup hover_{*this, timers_, [this] { return PopupWindow(); },
                      [this] {
                          if (popup_) {
                              popup_->ClosePopup();
                          }
                      },
                      pointer_};
};
