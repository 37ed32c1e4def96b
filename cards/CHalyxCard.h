#pragma once

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cards/CardActions.h"
#include "cards/CardCommands.h"
#include "cards/CardLayout.h"
#include "cards/CardRules.h"
#include "controls/MenuModel.h"
#include "controls/NumberedTimers.h"
#include "controls/PopupLeaveTarget.h"
#include "controls/SlideAnimation.h"
#include "platform/TargetHandle.h"
#include "popups/PointerLeaveWatch.h"

class CCardListCtrl;
struct WatchedPhone;

// The card of one watched extension: who it is, its presence, and its calls. Rendering lays the
// card out from its phone (CardLayout); painting draws that layout, so a card keeps no picture of
// its own and one that is out of sight costs nothing to paint. The phone is the call manager's;
// the card list unbinds it before the phone goes. Pressing and dragging moves the card over the
// list, a drop swaps two cards or asks the main frame for an action. GUI thread.
class CHalyxCard final : public QWidget {
    Q_OBJECT

public:
    enum Timer : uint32_t {
        kSlideTimer = 1,
        kQueueTimer = 2,
        kTalkTimer = 3,
        kBlinkTimer = 4,
        kDropRepaintTimer = 5,
        kEdgeTimer = 6,
        // While the queue pop-up is open or about to open: where the pointer is.
        kPointerWatchTimer = PointerLeaveWatch::kTimer,
    };
    // The tool-tip areas (CardArea).
    using enum CardArea;

    CHalyxCard(CCardListCtrl& list, int cardNumber, QWidget* parent);
    ~CHalyxCard() override;

    void Bind(WatchedPhone* phone) { phone_ = phone; }
    WatchedPhone* Phone() const { return phone_; }
    const std::string& Number() const;
    bool IsOwnCard() const;
    // The call's other party is the operator's own phone: one of her own calls, which the phone
    // pane tells.
    bool IsWithOperator(const WatchCallInfo& call) const;
    // Asks for the note of the current status and tells the exchange (the own card's command,
    // also the frame menu's "Update status text...").
    void UpdateStatusText();

    void InitCard();
    // Lays the whole card out anew from its phone; glow (may be none) is the list's drop-target
    // glow, drawn under the card while it is a drop target. The caller asks for the paint.
    void RenderCard(const QImage* glow = nullptr);
    void UpdateCallState();
    void SetPresence(bool full);
    void SetShapeRegion(bool on);
    // Makes a picture dropped on the card its extension's picture.
    void SetDroppedPicture(const QImage& image);
    void OnTimer(uint32_t id);
    // Runs a card menu's command.
    void OnCommand(int id);
    // What a double-click asks of the main frame now: a call, a pick-up or an intercept; nothing
    // on the own card, on a card that slides or where the card has nobody to ask.
    CardRequest DoubleClickRequest() const;
    // Asks the main frame for the request on the phone.
    void SendRequest(const CardRequest& request, WatchedPhone& phone) const;

    bool IsMoving() const { return !slideQueue_.empty(); }
    // The card was last rendered without its extension's presence.
    bool IsOffline() const { return offline_; }
    bool IsDragging() const { return dragging_; }
    void StartSlide(const QPoint& to);
    // A card dragged slides back to where its drag began, the list's scrolling followed.
    void SlideHome();
    // Puts a dragged card back at once and ends its drag, edge scrolling included; a release
    // that follows does nothing. A slide under way stops where it is.
    void CancelDrag();

    NumberedTimers& Timers() { return timers_; }
    // The finished card as it paints outside the blink phase, drawn on demand.
    QImage Content() const;
    const CardLayout& Layout() const { return layout_; }
    bool BlinkPhase() const { return blinkPhase_; }
    QRect TalkTimeArea() const { return layout_.talkTimeArea; }
    QRect CallCountArea() const { return layout_.callCountArea; }
    // Where the pointer opens the callers' pop-up.
    QRect QueueArea() const { return layout_.queueArea; }
    QRect ThumbnailArea() const { return layout_.thumbnailArea; }
    QString ToolTipText(int area) const {
        return layout_.tipTexts[static_cast<size_t>(area)].Text();
    }
    // The menu a right click at that point opens: the status menu on the own card's presence
    // icon, else the card's context menu.
    std::vector<MenuItemModel> MenuAt(const QPoint& point) const;
    // The menu the keyboard opens on the card: its action, joining its call, its context menu.
    std::vector<MenuItemModel> KeyboardMenu() const;
    // The shared queue pop-up shows this card's callers now.
    bool QueuePopupShown() const;
    // The queue pop-up reports the pointer leaving it (its item id).
    void OnPopupMouseLeave(int itemId);

    // The card list marks the card it would drop a dragged card on.
    bool HasHighlightMark() const { return highlightMark_; }
    void SetHighlightMark(bool on) { highlightMark_ = on; }
    // Whether the card was last rendered with the drop-target glow.
    bool DrawnHighlight() const { return drawnHighlight_; }
    void SetDrawnHighlight(bool on) { drawnHighlight_ = on; }
    // The card's rectangle in the list when its drag began: where it slides back to.
    QRect HomeRect() const { return homeRect_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    // Keys of the whole application while the card is dragged.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kFocusMarkWidth = 2;

    CardLook Look(const QImage* glow) const;
    void StopBlink();
    // Closes the queue pop-up unless the pointer is on it.
    void HideQueuePopup();
    // Closes it wherever the pointer is.
    void CloseQueuePopup();
    void ShowQueuePopup();
    // Forgets a queue pop-up that was closed without the card (the frame hides every pop-up it
    // owns when it moves, is sized, maximized or deactivated); true while it still shows.
    bool KeepQueuePopupState();
    void OpenKeyboardMenu();
    // The card's name as a reader reads it, which names its menus too.
    QString SpokenName();
    // The home rectangle follows the list's scrolling since the drag began.
    void FollowScroll();
    // The card stops following the pointer and leaves the keys alone.
    void EndDrag();
    // Where the queue pop-up tells this card that the pointer left it (empty without a loop).
    TargetHandle PopupNotifyTarget();

    CCardListCtrl& list_;
    int cardNumber_;
    WatchedPhone* phone_ = nullptr;  // borrowed, see the class comment
    NumberedTimers timers_;
    CardLayout layout_;
    bool offline_ = true;
    bool highlightMark_ = false;
    bool drawnHighlight_ = false;
    QRect homeRect_;
    bool talkTimerRunning_ = false;
    bool blinkOn_ = false;
    bool blinkPhase_ = false;
    bool regionApplied_ = false;
    bool queuePopupShown_ = false;

    bool dragging_ = false;
    bool watchingKeys_ = false;
    bool slideStopped_ = false;
    bool swap_ = false;
    int startScroll_ = 0;
    QPoint lastPointer_;
    QPointer<CHalyxCard> dropTarget_;
    std::string targetText_;
    SlideAnimation slide_;
    PointQueue slideQueue_;
    PopupLeaveTarget popupNotify_{[this](int32_t itemId) { OnPopupMouseLeave(itemId); }};
    PointerLeaveWatch pointerWatch_{*this, timers_, list_.Pointer()};
    CardCommands commands_{*this, list_};
};
