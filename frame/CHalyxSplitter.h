#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

#include "store/Rect.h"

struct WinLayout;

// The bar between docked panes. The user drags it within its range; on release it writes the new
// pane edges into the window layout and asks the frame to lay the panes out again. The frame's
// layout sets its orientation, range and the windows on either side. GUI thread only.
class CHalyxSplitter final : public QWidget {
    Q_OBJECT

public:
    enum Orientation : int { kVertical = 0, kHorizontal = 1 };

    explicit CHalyxSplitter(QWidget* parent = nullptr);

    // Where the layout is read and written, and how the frame is asked for a new layout (a
    // posted request: the bar's handler has returned before the panes move).
    void SetLayoutSource(std::function<WinLayout*()> layout) { layout_ = std::move(layout); }
    void SetRelayout(std::function<void()> post) { relayout_ = std::move(post); }
    // Whether the frame-top band is drawn in its active colours.
    void SetFrameActiveSource(std::function<bool()> active) { frameActive_ = std::move(active); }

    void SetOrientation(int orientation);
    int Orientation() const { return orientation_; }
    // The movement range in the parent's coordinates: the bar's left (or top) stays between
    // left and right (top, and bottom less the bar's height).
    void SetRange(const Rect& range) { range_ = range; }
    const Rect& Range() const { return range_; }
    void SetSides(std::vector<QWidget*> before, std::vector<QWidget*> after);
    bool IsDragging() const { return dragging_; }
    // Where the bar stands in its parent: its left edge, or its top for a horizontal bar.
    int Position() const;
    // Moves the bar there (kept within its range) as a drag released there does.
    void MoveTo(int position);
    // A cancelled drag: the bar stops where it is and nothing is written.
    void CancelMode();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void ApplyMove();

    std::function<WinLayout*()> layout_;
    std::function<void()> relayout_;
    std::function<bool()> frameActive_;
    int orientation_ = kVertical;
    bool dragging_ = false;
    bool moved_ = false;
    std::vector<QPointer<QWidget>> before_, after_;
    QPoint lastCursor_;
    QPoint startCursor_;
    Rect range_;
};
