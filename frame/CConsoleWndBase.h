#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

#include "calls/CallManagerListener.h"
#include "controls/NumberedTimers.h"
#include "controls/SlideAnimation.h"
#include "frame/DragDropMessages.h"
#include "frame/PaneHost.h"
#include "router/NumberMode.h"

struct WinLayout;
class QPainter;

// The base of every docked pane of the main frame. It paints the pane's frame (a rounded
// gradient border by state, a white inner box, the title icon and title, the collapse box),
// keeps the pane's place in the window layout, makes the pane the active one on any click or
// focus inside it, lets the user drag it onto another pane to swap their sites, and slides it
// along an eased path. It is also the call manager's listener: every listener slot is one each
// pane must supply, empty where it needs none. GUI thread only.
class CConsoleWndBase : public QWidget, public CallManagerListener, public DragDropWindow {
    Q_OBJECT

public:
    // Timer 1 moves a sliding pane one point on.
    static constexpr uint32_t kTimerSlide = 1;
    static constexpr int kSlideIntervalMs = 10;

    CConsoleWndBase(int kind, QWidget* parent = nullptr);
    ~CConsoleWndBase() override;

    // The frame that holds the pane; without one the pane keeps no layout and reports nothing.
    void SetHost(PaneHost* host);

    // ---- the pane operations ----
    // Hands the pane a number to take (kShow), to write to (kWriteTo: the keyboard goes on to what
    // is written) or to act on; non-zero when taken.
    virtual int SetPhoneNumber(const std::string& number, const std::string& name,
                               NumberMode mode) = 0;
    virtual void DrawContent(QPainter& painter);
    virtual void DrawFrame(QPainter& painter);
    virtual void SetActive(int active, int redraw);
    virtual void SetDockHighlight(CConsoleWndBase* dragged, int on);
    // Gives the keyboard to the pane when the operator moves to it from another one: its first
    // control that Tab reaches, else the pane itself (which makes it the active pane).
    virtual void TakeFocus();

    // ---- the call manager's listener slots: each pane supplies them ----
    void OnCallArrived(const CallOfferEvent& offer) override = 0;
    void OnDtmfInjected(CallRecord& record) override = 0;
    void OnDtmfDigitDetected(CallRecord& record) override = 0;
    void OnReservedEvent() override = 0;
    void OnMessagePlayed(CallRecord& record) override = 0;
    void OnCallTrying(CallRecord& record) override = 0;
    void OnCallRinging(CallRecord& record) override = 0;
    void OnCallConfirmed(CallRecord& record) override = 0;
    void OnCallClosed(CallRecord& record) override = 0;
    void OnCallJoined(CallRecord& record) override = 0;
    void OnCallUnjoined(CallRecord& record) override = 0;
    void OnRequestFailed(CallRecord& record, const CodeTextEvent& failure) override = 0;
    void OnMwiListArrived(const MwiInfoList& list) override = 0;
    void OnCdrArrived(const CdrEvent& cdr) override = 0;
    void OnCallOriginated(const CallOfferEvent& offer) override = 0;
    void OnImResponse(const uint64_t* messageId, const IntPairEvent& result) override = 0;
    void OnRegistered() override = 0;
    void OnDisconnected(int32_t cause) override = 0;
    // The address or message text box inside the pane changed its text.
    virtual void OnAddressEditChange(QWidget* edit) = 0;
    virtual void OnMessageEditChange(QWidget* edit) = 0;

    // A pane takes a dragged number or text, never a picture.
    int64_t OnDragDropMessage(const DragDropMessage& message) override;

    // ---- frame and docking ----
    void RenderFrame();
    // Slides to rect's top-left corner; with useTargetSite the pane takes the drop target's site,
    // else the dragged pane's former site and rectangle.
    void SlideTo(const QRect& rect, int useTargetSite);
    // The rounded shape a moving pane wears, set once per move.
    void BeginMoveShape();
    // A cancelled move: a dragged pane jumps back and nothing stays highlighted.
    void CancelMode();
    void OnTimer(uint32_t id);

    int Kind() const { return kind_; }
    // The frame switches the contacts pane among its three kinds; the title follows the kind.
    void SetKind(int kind);
    const QString& Title() const { return title_; }
    void SetTitle(const QString& title);
    // A pane that draws its own title icon sets it before it is created; a null image clears it.
    void SetTitleIcon(const QImage& icon);
    bool HasTitleIcon() const { return !titleIcon_.isNull(); }
    // What the title icon and the title take on the frame (empty when they are not drawn): a
    // pane keeps what it lays out beside them out of it.
    QRect TitleRect() const;

    int MinWidth() const { return minWidth_; }
    int MinHeight() const { return minHeight_; }
    int MaxWidth() const { return maxWidth_; }
    int MaxHeight() const { return maxHeight_; }
    bool SizeFollowsSite() const { return sizeFollowsSite_; }
    bool Stretch() const { return stretch_; }

    bool IsActive() const { return active_; }
    bool IsDockHighlighted() const { return dockHighlight_; }
    bool IsDragging() const { return dragging_; }
    bool IsSliding() const { return timers_.IsRunning(kTimerSlide); }
    bool IsCollapseHovered() const { return hover_; }
    const PointQueue& SlideQueue() const { return slideQueue_; }
    // Where panes put their content: the inner box less a margin.
    QRect ContentRect() const { return contentRect_; }
    QRect CollapseBox() const { return collapseBox_; }

protected:
    // A notice the operator must not miss, handed to the frame for the desktop.
    void NotifyDesktop(DesktopNotifier::Kind kind, const ShownString& title,
                       const ShownString& text) {
        if (host_ != nullptr) {
            host_->NotifyDesktop(kind, title, text);
        }
    }
    void SetMinSize(int width, int height) {
        minWidth_ = width;
        minHeight_ = height;
    }
    void SetMaxSize(int width, int height) {
        maxWidth_ = width;
        maxHeight_ = height;
    }
    void SetSizeFollowsSite(bool on) { sizeFollowsSite_ = on; }
    void SetStretch(bool on) { stretch_ = on; }
    // A cancelled move stops the slides of a pane's own content too until they end.
    bool SlideCancelled() const { return slideCancelled_; }
    void ClearSlideCancelled() { slideCancelled_ = false; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab comes round inside the pane, through its controls in the window's Tab order: what is
    // typed after it belongs to this pane. F6 and Ctrl+Tab move between panes.
    bool focusNextPrevChild(bool next) override;
    // The pane's controls that Tab reaches now, in Tab order (the window's, unless the pane
    // names its own).
    virtual QList<QWidget*> PaneTabStops() const;
    // Whether Tab reaches the pane's control now.
    bool IsTabStop(const QWidget* control) const;

private:
    WinLayout* Layout() const;
    void StartDrag(QPoint cursorInParent);
    void DragTo(QPoint cursorInParent);
    void SetRoundRegion(const QRect& rect);
    void RemoveRegion();
    void RestoreFocus();
    void SetHover(bool hover);
    void StoreWindowRect();
    void StartSlide(QPoint to);
    // Repaints the frame around the content, whose top is moved down by contentTopShift.
    void RepaintFrameArea(int contentTopShift);
    // The part of the frame picture the pane covers.
    static QFont TitleFont();
    QRect FrameRect() const;

    PaneHost* host_ = nullptr;
    NumberedTimers timers_;
    int kind_;
    QString title_;
    QImage titleIcon_;
    // The frame is rendered into the picture's top-left part. The picture only grows: a new one
    // at every step of a resize would hand its memory back and ask for fresh memory, which is
    // slow to touch the first time.
    QImage frame_;
    QSize lastSize_;
    QRect dragStart_;
    QRect collapseBox_;
    QRect contentRect_;
    QPoint lastCursor_;
    PointQueue slideQueue_;
    SlideAnimation slide_;
    QPointer<CConsoleWndBase> dropTarget_;
    QPointer<QWidget> focusBeforeClick_;
    int minWidth_ = 300;
    int minHeight_ = 200;
    int maxWidth_;
    int maxHeight_;
    bool sizeFollowsSite_ = true;
    bool stretch_ = true;
    bool hover_ = false;
    bool collapseClicked_ = false;
    bool regionSet_ = false;
    bool dropTargetFound_ = false;
    bool slideCancelled_ = false;
    bool dragging_ = false;
    bool active_ = false;
    bool dockHighlight_ = false;
};
