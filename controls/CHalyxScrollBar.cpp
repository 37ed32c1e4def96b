/*
 * All bars share one set of arrow pictures through a function-local static with a count of
 * instances: the first bar loads them and the last one destroyed resets them. Each paint fills an
 * offscreen image with the background and draws the arrows at the arrow rectangles. The thumb is
 * shaded from edge colour to white and back across the bar, and the image is then copied to the
 * target.
 */
#include "controls/CHalyxScrollBar.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

#include "resources/Resources.h"

namespace {

// The pictures of all bars, loaded by the first bar and freed with the last.
struct SharedArrows {
    QImage top;
    QImage bottom;
    QImage left;
    QImage right;
    int topHeight = 0;
    bool loaded = false;
    int instances = 0;
};

SharedArrows& Arrows() {
    static SharedArrows arrows;
    return arrows;
}

}  // namespace

CHalyxScrollBar::CHalyxScrollBar(QWidget* parent) : CXeScrollBarBase(parent) {
    SharedArrows& arrows = Arrows();
    // After the last bar resets the set, loaded is false again, so the next bar loads the pictures
    // again.
    if (!arrows.loaded) {
        arrows.top = Resources::Image(kTopArrowImage);
        arrows.bottom = Resources::Image(kBottomArrowImage);
        arrows.left = Resources::Image(kLeftArrowImage);
        arrows.right = Resources::Image(kRightArrowImage);
        // A missing top picture gives a height of 0, and the arrow length falls back to
        // kMinArrowLength.
        arrows.topHeight = arrows.top.isNull() ? 0 : arrows.top.height();
        arrows.loaded = true;
    }
    ++arrows.instances;
    SetMinThumbLength(10);
    SetArrowLength(std::max(arrows.topHeight, kMinArrowLength));
}

CHalyxScrollBar::~CHalyxScrollBar() {
    SharedArrows& arrows = Arrows();
    if (--arrows.instances == 0) {
        // Assigning a fresh struct frees the images and resets loaded and the count together.
        arrows = SharedArrows();
    }
}

int CHalyxScrollBar::InstanceCount() {
    return Arrows().instances;
}

void CHalyxScrollBar::DrawScrollBar(QPainter& target) {
    QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
    buffer.fill(kBackground);
    QPainter painter(&buffer);
    const SharedArrows& arrows = Arrows();
    // A horizontal bar uses the left and right pictures in the top and bottom arrow places.
    const QImage& before = IsHorizontal() ? arrows.left : arrows.top;
    const QImage& after = IsHorizontal() ? arrows.right : arrows.bottom;
    if (!before.isNull()) {
        painter.drawImage(TopArrowRect().topLeft(), before);
    }
    if (!after.isNull()) {
        painter.drawImage(BottomArrowRect().topLeft(), after);
    }
    const QRect thumb = ThumbRect();
    if (!thumb.isEmpty()) {
        // Shaded across the bar; the strip at the far side keeps the background.
        const QRect shaded =
            IsHorizontal() ? thumb.adjusted(0, 0, 0, -2) : thumb.adjusted(0, 0, -2, 0);
        QLinearGradient gradient;
        if (IsHorizontal()) {
            // The gradient runs across the bar: top to bottom on a horizontal bar, left to right
            // on a vertical one.
            gradient = QLinearGradient(0, shaded.top(), 0, shaded.top() + shaded.height());
        } else {
            gradient = QLinearGradient(shaded.left(), 0, shaded.left() + shaded.width(), 0);
        }
        gradient.setColorAt(0, kThumbEdge);
        gradient.setColorAt(0.5, Qt::white);
        gradient.setColorAt(1, kThumbEdge);
        painter.fillRect(shaded, gradient);
    }
    // Painting on the buffer ends before the buffer is drawn onto the target.
    painter.end();
    target.drawImage(0, 0, buffer);
}
