#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <array>
#include <memory>

#include "frame/CaptionButton.h"

class CMainFrame;
class FrameDragOutline;
class QEvent;
class QMouseEvent;
class QPainter;

// The main frame's own caption and borders. The frame has no decoration of the desktop's: this
// paints the gradient caption with logo, title and picture buttons, the plain borders and the
// grip under the watch view, and handles the mouse there: hot and pressed buttons with their
// tool tips and actions, sizing by the eight border zones (a drag outline, the minimum size
// kept when the drag ends), moving by the caption, the double click that maximizes, and the
// hover band and grip that open the hover menu. Where the window system lets no program place
// its own windows (Wayland), moving and sizing are handed to the compositor. It watches the
// frame's events; the frame owns it. GUI thread only.
class FrameChrome final : public QObject {
    Q_OBJECT

public:
    // The frame's timer that opens the hover menu, and its delays.
    static constexpr uint32_t kTimerHoverMenu = 6;
    static constexpr int kHoverDelayMs = 500;
    static constexpr int kHoverClickDelayMs = 10;

    explicit FrameChrome(CMainFrame& frame);
    ~FrameChrome() override;

    // Places the caption buttons for the frame's current size.
    void LayoutCaptionButtons();
    // Does what a click on the caption button does (CaptionButton::Index).
    void RunButton(int index);
    const CaptionButton& Button(int index) const { return buttons_[index]; }
    // In the frame's own coordinates.
    QRect CaptionRect() const;
    QRect HoverBand() const;
    QRect GripArea() const;
    QRect HoverMenuRect() const;

    bool IsSizing() const { return sizing_; }
    bool IsMoving() const { return moving_; }
    QRect TrackingRect() const { return tracking_; }
    // The cursor shape the chrome set last.
    Qt::CursorShape CursorShape() const { return cursor_; }
    bool IsMouseInside() const { return mouseInside_; }

    // Timer 6: the pointer still rests in the hover band of an active frame: the menu opens.
    void OnHoverTimer();
    // The hover menu says the mouse left it.
    void OnHoverMenuLeave();
    // Timer 5: notices the mouse leaving the application and closes a menu it left open, and
    // puts out a caption button the pointer is no longer over.
    void CheckMouseOutside(const QPoint& cursor);
    // A drag cut short: the window keeps the size reached so far.
    void OnCancelMode();
    // Hides what floats over or beside the frame: every pop-up its windows own (the dial pads,
    // the lists' and cards' pop-ups; never the message alerts) and the hover menu. The frame
    // calls it whenever the window moves, is sized, maximized, deactivated or hidden.
    void HidePopups();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Paint(QPainter& painter);
    void OnNcMouseMove(const QPoint& point, const QPoint& global);
    bool OnNcLButtonDown(const QPoint& point, const QPoint& global);
    void OnNcLButtonUp(const QPoint& point, const QPoint& global);
    bool OnNcLButtonDblClk(const QPoint& point);
    void OnNcRButtonUp(const QPoint& point, const QPoint& global);
    void OnLeave();
    void OnActivateApp(bool active);
    bool ShowToolTip(const QPoint& point, const QPoint& global);
    // Hot tracking; true when the point is over a button.
    bool TrackButtons(const QPoint& point);
    int ButtonAt(const QPoint& point) const;
    void SetCursorShape(Qt::CursorShape shape);
    void CloseHoverMenu();
    bool UsesSystemMoveResize() const;
    QRect WindowRect() const;
    QRect WatchRectInWindow() const;

    CMainFrame& frame_;
    std::array<CaptionButton, 4> buttons_;
    QImage logo_;
    QImage grip_;
    std::unique_ptr<FrameDragOutline> outline_;
    // Sizing: the edges dragged, where the drag started and where it is now (screen).
    bool sizing_ = false;
    int edges_ = 0;
    QRect start_;
    QRect tracking_;
    QPoint startPoint_;
    // Moving: the last mouse point (screen).
    bool moving_ = false;
    QPoint lastMove_;
    Qt::CursorShape cursor_ = Qt::ArrowCursor;
    bool mouseInside_ = true;
    // The hover menu was opened by the pointer resting in the band (timer 6).
    bool openedByHover_ = false;
};
