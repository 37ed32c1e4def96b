#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <memory>

namespace HUD {

// Collects the drawing of one paint off-screen and copies it to the target painter in one
// piece when it goes out of scope, so a window never shows a half-drawn picture. Drawing uses
// the target's coordinates. Over a printer it draws straight onto the target.
class CMemDC {
public:
    // An empty rect means the target's clip box (its whole device when it clips nothing).
    // copyBack false: the picture is dropped at the end (a caller that only measures).
    CMemDC(QPainter& target, QRect rect, bool copyBack = true);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    QPainter& Painter() { return offScreen_ ? *painter_ : target_; }
    bool IsOffScreen() const { return offScreen_; }
    const QRect& Rect() const { return rect_; }

private:
    QPainter& target_;
    QRect rect_;
    bool offScreen_ = false;
    bool copyBack_ = true;
    QImage image_;
    std::unique_ptr<QPainter> painter_;
};

}  // namespace HUD
