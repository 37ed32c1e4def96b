#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/NumberedTimers.h"
#include "controls/PopupInfoLine.h"
#include "platform/Message.h"
#include "platform/TargetHandle.h"

// Posted to a pop-up's owner when the pointer has left the pop-up: wParam the pop-up's item id.
inline constexpr MessageCode WM_POPUP_MOUSELEAVE = WM_APP + 0x32;

class QPainter;

// The base of the console's small information windows (picture, queue, history and voice-mail
// pop-ups, message alerts, the dial pad): a top-most frameless tool window shown near a point
// without taking the focus, kept inside the work area, with an optional dark caption and close
// box, optionally see-through wherever it paints pure white, revealed by a short animation the
// first time it paints after being shown, and able to tell its owner when the pointer leaves.
// The window can be shown again after DestroyWindow. GUI thread.
class CPopupInfoWnd : public QWidget {
    Q_OBJECT

public:
    enum Kind : int32_t {
        kMessageAlert = 1,
        kQueueCallers = 2,
        kHistory = 3,
        kContactPicture = 4,
        kVoiceMail = 5,
        kDialPad = 6,
    };
    // The size of the close box, and the height a caption bar has at least.
    static constexpr int kCloseBoxSize = 16;
    static constexpr int kMinCaptionHeight = 24;

    explicit CPopupInfoWnd(QWidget* parent = nullptr);
    ~CPopupInfoWnd() override;

    // Shows the pop-up near the anchor (screen coordinates); layered: pure white becomes
    // see-through. 1 when shown.
    int Show(const QPoint& anchor, bool layered);
    // Hides the window; Show brings it back.
    void DestroyWindow();
    bool IsWindowCreated() const { return created_; }

    // The owner: its window and where the leave notice goes. Set before Show.
    void SetOwner(QWidget* window, TargetHandle target);
    QWidget* Owner() const { return owner_.data(); }

    // Every pop-up lives outside the window of its owner (no parent), so a window reaches the
    // pop-ups of its own among the application's windows: hides every shown pop-up whose owner
    // is the window or lies inside it, message alerts excepted (they stay until read or timed
    // out wherever the window goes). Closes each as its class does.
    static void HideOwnedBy(const QWidget& window);
    // Escape in the window: closes every shown pop-up of its own at once, message alerts
    // included (as their close boxes do, without waiting); false when none showed.
    static bool DismissOwnedBy(const QWidget& window);
    const TargetHandle& OwnerTarget() const { return ownerTarget_; }

    // ---- the operations the pop-ups supply or change ----
    virtual void OnHideTimeout(int flag);
    // Sizes, places and shows the window (the base has no placement of its own).
    virtual int Place(const QPoint& anchor, int hasCaption, const QSize& closeBox) = 0;
    // May move the chosen top-left corner; 1.
    virtual int AdjustPosition(QPoint& topLeft);
    // Frame, caption bar, title and close mark.
    virtual void DrawContent(QPainter& painter);
    virtual void Close();
    virtual void GetContentSize(QSize& size) = 0;
    virtual void DrawBackground(QPainter& painter, const QRect& rect) = 0;

    // Paints the caption bar into rect and answers the title's colour.
    QColor DrawCaption(QPainter& painter, const QRect& rect);

    // The pop-ups' numbered timers; timer 1 ends in OnHideTimeout(0). Tests call OnTimer.
    virtual void OnTimer(uint32_t id);
    NumberedTimers& Timers() { return timers_; }

    // ---- settings and state ----
    int32_t Kind() const { return kind_; }
    // The point given to the last Show; (-1, -1) before.
    const QPoint& Anchor() const { return anchor_; }
    const std::vector<PopupInfoLine>& Lines() const { return lines_; }
    // The owner is told when the pointer leaves the pop-up, with the item id.
    void SetLeaveNotify(bool on) { leaveNotify_ = on; }
    void SetItemId(int32_t id) { itemId_ = id; }
    // The entrance animation: effect, steps and total time (AnimatedBlit's arguments).
    int32_t AnimationEffect() const { return animationEffect_; }
    int32_t AnimationTimeMs() const { return animationTimeMs_; }
    // The first paint since the pop-up was shown has started its animation.
    bool IsAnimated() const { return animated_; }
    // The window size the placement chose.
    const QSize& WindowSize() const { return windowSize_; }
    // Drawn in the caption bar.
    const std::string& Title() const { return title_; }

    // The close box in client coordinates; empty without one.
    const QRect& CloseBoxRect() const { return closeBox_; }
    int CaptionHeight() const { return captionHeight_; }
    bool IsLayered() const { return layered_; }
    bool IsLeaveTracking() const { return leaveTracking_; }
    // The frames of the last entrance animation, oldest first (what the screen showed at each
    // step) and the one now on screen (-1 once it has ended).
    const std::vector<QImage>& AnimationFrames() const { return frames_; }
    int AnimationFrame() const { return frame_; }

    // What one paint puts on the screen: background and content, white made see-through for a
    // layered pop-up.
    QImage RenderClient();

protected:
    void SetKind(int32_t kind) { kind_ = kind; }
    void SetAnimation(int32_t effect, int32_t steps, int32_t timeMs) {
        animationEffect_ = effect;
        animationSteps_ = steps;
        animationTimeMs_ = timeMs;
    }
    void SetAnimated(bool on) { animated_ = on; }
    // A caption bar, with a close box or without one.
    void SetCaption(bool caption, bool closeBox) {
        hasCaption_ = caption;
        hasCloseBox_ = closeBox;
    }
    void SetTitle(std::string title) { title_ = std::move(title); }
    // The lines the classes fill before they show the pop-up.
    std::vector<PopupInfoLine>& MutableLines() { return lines_; }

    // The standard placement: the content size limited to the work area of the monitor nearest
    // the anchor (less 5 pixels each way), the window 5 pixels larger, the anchor moved so the
    // window lies inside the work area, AdjustPosition, then moved, sized and shown at the top
    // without activation.
    int PlaceStandard(const QPoint& anchor);
    // Moves, sizes and shows the window at the top without taking the focus.
    void ShowAt(const QPoint& topLeft, const QSize& size);
    // The work area of the monitor nearest the point.
    virtual QRect WorkAreaAt(const QPoint& point) const;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void PaintClient(QImage& image);
    void AdvanceAnimation();

    // Who had the foreground and the focus when the pop-up was shown: a platform that
    // activates the pop-up anyway gives both back.
    QPointer<QWidget> previousActive_;
    QPointer<QWidget> previousFocus_;
    QPointer<QWidget> owner_;
    TargetHandle ownerTarget_;
    int32_t kind_ = 0;
    QPoint anchor_{-1, -1};
    std::vector<PopupInfoLine> lines_;
    bool hasCloseBox_ = false;
    bool hasCaption_ = false;
    bool leaveNotify_ = false;
    int32_t itemId_ = 0;
    int32_t animationEffect_ = 2;  // a cross-fade
    int32_t animationSteps_ = 10;
    int32_t animationTimeMs_ = 200;
    bool animated_ = false;
    QSize windowSize_;
    std::string title_;
    bool created_ = false;
    bool layered_ = false;
    bool leaveTracking_ = false;
    int captionHeight_ = 0;
    QRect closeBox_;
    std::vector<QImage> frames_;
    int frame_ = -1;
    NumberedTimers timers_;
    NumberedTimers animationTimer_;
};

// Fills rect from colour bottom at its bottom to colour top at its top in 64 bands.
void FillVerticalGradient(QPainter& painter, const QRect& rect, const QColor& bottom,
                          const QColor& top);

// The window framework's 3D rectangle: top and left edges in one colour, right and bottom in the
// other.
void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& topLeft,
                const QColor& bottomRight);

// A window's top-left corner moved so that the window lies inside the work area where it can:
// the left and top edges win when the window is larger.
QPoint KeepInsideWorkArea(QPoint topLeft, const QSize& size, const QRect& work);
