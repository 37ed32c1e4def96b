#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <memory>

namespace HUD {

// A buffer as large as the rectangle's right and bottom, drawn in the target's coordinates
// without any shift; at the end the rectangle (left, top, width, height) goes to the same
// place on the target, unless Detach was called.
class CHalyxBufferDC {
public:
    CHalyxBufferDC(QPainter* target, QRect rect);
    virtual ~CHalyxBufferDC();
    CHalyxBufferDC(const CHalyxBufferDC&) = delete;
    CHalyxBufferDC& operator=(const CHalyxBufferDC&) = delete;

    QPainter& Painter() { return *painter_; }
    QImage& Image() { return image_; }
    const QRect& Rect() const { return rect_; }
    // Drops the target, so nothing is copied at the end.
    void Detach() { target_ = nullptr; }

private:
    QPainter* target_;
    QRect rect_;
    QImage image_;
    std::unique_ptr<QPainter> painter_;
};

// A buffer that serves as the source picture of an animation.
class CHalyxAnimationDC : public CHalyxBufferDC {
public:
    using CHalyxBufferDC::CHalyxBufferDC;
};

}  // namespace HUD
