/*
 * A frameless, always-on-top window that draws a halftone ring around a screen rectangle and lets
 * every input pass through to what lies beneath.
 */
#include "frame/FrameDragOutline.h"

#include <QPainter>
#include <QRegion>

FrameDragOutline::FrameDragOutline(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput) {
    setObjectName("frameDragOutline");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FrameDragOutline::ShowAt(const QRect& rect) {
    // The rectangle is normalized, so a drag past the opposite edge still gives a positive size.
    const QRect normal = rect.normalized();
    setGeometry(normal);
    // Only the frame's ring is part of the window, so what lies inside stays visible without a
    // compositor.
    const QRect all(0, 0, normal.width(), normal.height());
    // For example, a 100 x 50 rectangle gives a mask of the full area less its inner 96 x 46,
    // which leaves a ring 2 pixels wide.
    setMask(QRegion(all).subtracted(
        QRegion(all.adjusted(kThickness, kThickness, -kThickness, -kThickness))));
    if (!isVisible()) {
        show();
    }
    raise();
}

void FrameDragOutline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The black dot pattern drawn over white gives the halftone.
    painter.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
}
