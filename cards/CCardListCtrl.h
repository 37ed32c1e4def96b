#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "cards/CardEnvironment.h"
#include "cards/CardGrid.h"
#include "cards/OwnCardPresence.h"
#include "controls/NumberedTimers.h"
#include "platform/qt/PointerSource.h"
#include "popups/PointerLeaveWatch.h"
#include "watch/QueueCallerMap.h"

class CContactInfoWnd;
class CHalyxCard;
class CQueueInfoWnd;
class CWindowScroller;
class HudLine;
struct WatchedPhone;

// The cards of the watched extensions in display order (the own card first), laid out in a
// grid that follows the width. It owns the cards; pointers to a card that other code keeps are
// guarded, so a removed card leaves nothing dangling. GUI thread.
class CCardListCtrl final : public QWidget {
    Q_OBJECT

public:
    enum Timer : uint32_t {
        kStoreSwapTimer = 1,
        kHoverTimer = 3,
        // While the picture pop-up is open or about to open: where the pointer is.
        kPointerWatchTimer = PointerLeaveWatch::kTimer,
    };

    // pointer: where the list and its cards read the pointer (outlives the list).
    explicit CCardListCtrl(QWidget* parent = nullptr,
                           const PointerSource& pointer = PointerSource::Screen());
    ~CCardListCtrl() override;

    void SetEnvironment(const CardEnvironment& environment);
    const CardEnvironment& Environment() const { return environment_; }
    // Seconds since 1970 on the environment's clock.
    int64_t Now() const;
    // The scroller that moves the list (may be none); borrowed.
    void SetScroller(CWindowScroller* scroller) { scroller_ = scroller; }
    int ScrollPosition() const;
    // Asks the container to scroll while a dragged card stays at an edge; direction 1 down.
    void SetAutoScrollHandler(std::function<void(int direction, bool on, CHalyxCard*)> handler) {
        autoScroll_ = std::move(handler);
    }
    void SetAutoScroll(int direction, bool on, CHalyxCard* card);

    int AddCard(WatchedPhone& phone);
    CHalyxCard* FindCard(const WatchedPhone& phone) const;
    int RemoveCard(const WatchedPhone* phone);
    int RemoveAllCards();
    void SyncCards(HudLine& line);
    void RecolourCards(int type, bool own);
    void ApplyFrameStyle();
    bool IsAnyCardMoving() const;
    void RelayoutCards();
    // Shows the cards the list's area holds and hides the rest, so that each resize, scroll and
    // paint walks a screenful of card widgets, not every card watched. A card being dragged or
    // sliding stays shown wherever it is. Called after every layout and scroll.
    void ShowCardsInView();

    // The card a dragged card would be dropped on; true when the two swap places, false when
    // the drop is an action on target (targetText its number) or there is no target.
    bool FindDropTarget(CHalyxCard& dragged, QPointer<CHalyxCard>& target, std::string& targetText);
    void DrawCardHighlight(CHalyxCard* card, bool on);
    // The dragged card was dropped on target: both slide to the other's place and the new
    // order is stored once they stand still.
    void SwapCards(CHalyxCard& dragged, CHalyxCard& target);
    void OnTimer(uint32_t id);
    // A card reports the pointer on its thumbnail (on) or elsewhere.
    void OnCardHover(bool on, CHalyxCard* card);
    // Gives the keyboard to the card an arrow key (Page Up, Page Down, Home, End) leads to from
    // card, in the grid's rows and columns, scrolling it into view; the ends stop it. A page is
    // the rows the view shows.
    void MoveFocusFrom(const CHalyxCard& card, int key);
    // Gives the keyboard to the card at index, scrolled into view.
    void FocusCard(size_t index);
    // A card took the keyboard: the list remembers its extension and its place.
    void NoteKeyboardCard(const CHalyxCard& card);
    // Gives the keyboard back to the card that last had it, or to the card now at its place
    // (the last card if the list got shorter), scrolled into view; false when no card has had
    // it yet or there is none.
    bool FocusKeyboardCard();
    // A picture dropped at a screen point goes to the card there, if any.
    void DropPictureAt(const QPoint& screenPoint, const QImage& image);

    void SetDragging(bool on) { dragging_ = on; }
    bool IsDragging() const { return dragging_; }
    const std::vector<std::unique_ptr<CHalyxCard>>& Cards() const { return cards_; }
    const CardGrid& Grid() const { return grid_; }
    const QImage& Glow() const { return glow_; }
    NumberedTimers& Timers() { return timers_; }
    const PointerSource& Pointer() const { return pointer_; }
    // Called with the two extension numbers once a swapped order is to be stored.
    void SetSwapStore(std::function<void(const std::string&, const std::string&)> store) {
        swapStore_ = std::move(store);
    }
    // The enlarged picture of the hovered card's extension.
    CContactInfoWnd& PicturePopup() { return *picturePopup_; }
    bool IsPicturePopupShown() const;
    // The callers of a watched queue: one pop-up for all cards, shown for one at a time, and the
    // callers of the queue it shows, as its card last filled them.
    CQueueInfoWnd& QueuePopup() { return *queuePopup_; }
    QueueCallerMap& QueueCallers() { return queueCallers_; }
    void SetQueuePopupCard(CHalyxCard* card);
    CHalyxCard* QueuePopupCard() const;
    // The own presence the own card keeps for the status menus.
    OwnCardPresence& OwnPresence() { return ownPresence_; }
    const OwnCardPresence& OwnPresence() const { return ownPresence_; }

protected:
    // Tab and Shift+Tab go round the cards as the arrows go along them.
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void BuildHighlightShadow();
    // The rows one view of the list shows, at least one.
    std::ptrdiff_t PageRows() const;
    // The cards by their numbers (ASCII case folded), the first in display order for each,
    // so that finding a card costs the same however many there are.
    void RebuildIndex();
    // Ends the drag of a card about to be removed.
    void EndDragOf(CHalyxCard& card);
    // Hover timer: the hovered card's picture at its natural size, while the pointer is still
    // on its thumbnail.
    void ShowPicturePopup();

    CardEnvironment environment_;
    CWindowScroller* scroller_ = nullptr;  // borrowed
    std::function<void(int, bool, CHalyxCard*)> autoScroll_;
    std::function<void(const std::string&, const std::string&)> swapStore_;
    std::vector<std::unique_ptr<CHalyxCard>> cards_;
    std::unordered_map<std::string, CHalyxCard*> byNumber_;
    // How many cards the list last logged it was drawn with.
    size_t cardsDrawn_ = 0;
    CardGrid grid_;
    QImage glow_;
    QPointer<CHalyxCard> highlighted_;
    QPointer<CHalyxCard> hovered_;
    QPointer<CHalyxCard> queuePopupCard_;
    // Top-level windows without a parent, owned here.
    std::unique_ptr<CContactInfoWnd> picturePopup_;
    std::unique_ptr<CQueueInfoWnd> queuePopup_;
    QueueCallerMap queueCallers_;
    // The extension of the card that last took the keyboard, and where it stood then.
    std::string keyboardNumber_;
    size_t keyboardIndex_ = 0;
    std::string swapSource_;
    std::string swapTarget_;
    OwnCardPresence ownPresence_;
    bool dragging_ = false;
    int nextCardNumber_ = 0;
    NumberedTimers timers_;
    const PointerSource& pointer_;
    PointerLeaveWatch pointerWatch_{*this, timers_, pointer_};
};
