#pragma once

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/TargetHandle.h"
#include "shell/NumberedTimers.h"
#include "shell/PopupLeaveTarget.h"
#include "shell/SlideAnimation.h"
#include "views/CardRules.h"
#include "views/PointerLeaveWatch.h"

class CCardListCtrl;
struct WatchedPhone;

// The card of one watched extension: who it is, its presence, and its calls, drawn into an
// off-screen picture that painting only copies. The phone is the call manager's; the card
// list unbinds it before the phone goes. Pressing and dragging moves the card over the list,
// a drop swaps two cards or asks the main frame for an action. GUI thread.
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
    // The tool-tip areas.
    enum Area {
        kAreaPresence = 0,
        kAreaHeaderName,
        kAreaBodyName,
        kAreaCaller,
        kAreaRemote,
        kAreaUnused,
        kAreaNote,
        kAreaCount
    };

    // The status command of the own presence and whether the own phone is offline (7), which
    // the status menus of the frame and the tray read. GUI thread.
    static int OwnStatusCommand;
    static int OwnPresenceOffline;

    CHalyxCard(CCardListCtrl& list, int cardNumber, QWidget* parent);
    ~CHalyxCard() override;

    void Bind(WatchedPhone* phone) { phone_ = phone; }
    WatchedPhone* Phone() const { return phone_; }
    std::string Number() const;
    bool IsOwnCard() const;
    // Asks for the note of the current status and tells the exchange (the own card's command,
    // also the frame menu's "Update status text...").
    void UpdateStatusText();

    void InitCard();
    // Draws the whole card into its picture; glow (may be none) is the list's drop-target glow.
    void RenderCard(const QImage* glow = nullptr);
    void UpdateCallState();
    void SetPresence(bool full);
    void SetShapeRegion(bool on);
    // Makes a picture dropped on the card its extension's picture.
    void SetDroppedPicture(const QImage& image);
    void OnTimer(uint32_t id);
    // Runs a card menu's command.
    void OnCommand(int id);

    bool IsMoving() const { return !slideQueue_.empty(); }
    bool IsDragging() const { return dragging_; }
    void StartSlide(const QPoint& to);
    void CancelDrag();

    NumberedTimers& Timers() { return timers_; }
    const QImage& Content() const { return content_; }
    bool BlinkPhase() const { return blinkPhase_; }
    QRect TalkTimeArea() const { return talkTimeArea_; }
    QRect CallCountArea() const { return callCountArea_; }
    QRect ThumbnailArea() const { return thumbnailArea_; }
    QString ToolTipText(int area) const { return tipTexts_[static_cast<size_t>(area)]; }
    int OfflineMark() const { return offlineMark_; }
    bool QueuePopupShown() const { return queuePopupShown_; }
    // The queue pop-up reports the pointer leaving it (its item id).
    void OnPopupMouseLeave(int itemId);

    // Drag state the list reads and marks.
    bool highlightMark = false;
    bool drawnHighlight = false;
    QRect homeRect;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    // Keys of the whole application while the card is dragged.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RenderInto(QImage& image, bool white, const QImage* glow);
    void SetTip(Area area, const QString& text);
    void StopBlink();
    // Closes the queue pop-up unless the pointer is on it.
    void HideQueuePopup();
    // Closes it wherever the pointer is.
    void CloseQueuePopup();
    void ShowQueuePopup();
    void DropAction(CHalyxCard& target);
    // The home rectangle follows the list's scrolling since the drag began.
    void FollowScroll();
    void SlideHome();
    // The card stops following the pointer and leaves the keys alone.
    void EndDrag();
    // The drag ends without its release: the button went up elsewhere or the window lost the
    // pointer.
    void AbandonDrag();
    void UpdatePicture();
    void RemovePicture();
    void Rename();
    // Where the queue pop-up tells this card that the pointer left it (empty without a loop).
    TargetHandle PopupNotifyTarget();

    CCardListCtrl& list_;
    int cardNumber_;
    WatchedPhone* phone_ = nullptr;  // borrowed, see the class comment
    NumberedTimers timers_;
    QImage content_;
    QImage blink_;
    std::array<QRect, kAreaCount> tipAreas_{};
    std::array<QString, kAreaCount> tipTexts_{};
    QRect talkTimeArea_;
    QRect callCountArea_;
    QRect thumbnailArea_;
    QRect iconArea_;
    int offlineMark_ = 7;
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
    PointerLeaveWatch pointerWatch_{*this, timers_};
};
