#pragma once

#include <QWidget>

// The outline that follows a border drag: a 2-pixel halftone rectangle in a window of its own
// above everything else, so the frame is resized once, when the drag ends. It never takes the
// mouse or the focus. GUI thread.
class FrameDragOutline final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kThickness = 2;

    explicit FrameDragOutline(QWidget* parent = nullptr);

    // Shows the outline around rect (screen coordinates).
    void ShowAt(const QRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
};
