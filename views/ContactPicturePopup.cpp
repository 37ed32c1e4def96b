/*
 * Shows a contact's picture in its pop-up window, setting the owner and the picture before Show,
 * and reports true only when Show returns 1.
 */
#include "views/ContactPicturePopup.h"

bool ContactPicturePopup::ShowRecord(QWidget* owner, const TargetHandle& notify,
                                     const QImage& picture, const QPoint& screenPoint) {
    window_.SetOwner(owner, notify);
    window_.SetPicture(picture);
    return window_.Show(screenPoint, false) == 1;
}
