/*
 * Redirects one paint into an off-screen image that covers rect_, and on destruction draws that
 * image onto the target at the same place. When there is no device, the device is a printer, or
 * the area is empty, Painter() hands back the target itself.
 */
#include "controls/CMemDC.h"

#include <QPaintDevice>

namespace HUD {

CMemDC::CMemDC(QPainter& target, QRect rect, bool copyBack)
    : target_(target), rect_(rect), copyBack_(copyBack) {
    QPaintDevice* device = target.device();
    if (device == nullptr || device->devType() == QInternal::Printer) {
        return;
    }
    if (rect_.isNull()) {
        rect_ = target.hasClipping() ? target.clipBoundingRect().toAlignedRect()
                                     : QRect(0, 0, device->width(), device->height());
    }
    if (rect_.isEmpty()) {
        return;
    }
    image_ = QImage(rect_.size(), QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    painter_ = std::make_unique<QPainter>(&image_);
    // Shifting by the rect's corner lets callers keep drawing in the target's coordinates.
    painter_->translate(-rect_.topLeft());
    offScreen_ = true;
}

CMemDC::~CMemDC() {
    if (!offScreen_) {
        return;
    }
    // The image's painter has to end before the image is drawn.
    painter_.reset();
    if (copyBack_) {
        target_.drawImage(rect_.topLeft(), image_);
    }
}

}  // namespace HUD
