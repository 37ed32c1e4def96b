/*
 * Lets a caller paint into a transparent off-screen image, then copies its rectangle onto the
 * target.
 */
#include "controls/CHalyxBufferDC.h"

#include <algorithm>

namespace HUD {

CHalyxBufferDC::CHalyxBufferDC(QPainter* target, QRect rect)
    : target_(target),
      rect_(rect),
      image_(std::max(rect.right() + 1, 1), std::max(rect.bottom() + 1, 1),
             QImage::Format_ARGB32_Premultiplied) {
    image_.fill(Qt::transparent);
    painter_ = std::make_unique<QPainter>(&image_);
}

CHalyxBufferDC::~CHalyxBufferDC() {
    // The image's painter must end before the image is drawn.
    painter_.reset();
    if (target_ != nullptr && !rect_.isEmpty()) {
        target_->drawImage(rect_.topLeft(), image_, rect_);
    }
}

}  // namespace HUD
