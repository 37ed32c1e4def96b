/*
 * A pop-up that shows one QImage at its own size inside a one-pixel border: the content size is
 * the picture's size, and the background drawing paints both the border and the picture.
 */
#include "popups/CContactInfoWnd.h"

#include <QPainter>

#include "resources/Resources.h"

CContactInfoWnd::CContactInfoWnd(QWidget* parent) : CPopupInfoWnd(parent) {
    setObjectName("contactInfo");
    setAccessibleName(Resources::String(StringId::kPictureMenu));
    SetKind(kContactPicture);
    SetAnimation(2, 20, 200);
}

CContactInfoWnd::~CContactInfoWnd() = default;

bool CContactInfoWnd::ShowRecord(QWidget* owner, const TargetHandle& notify, const QImage& picture,
                                 const QPoint& screenPoint) {
    SetOwner(owner, notify);
    SetPicture(picture);
    return Show(screenPoint, false) == 1;
}

int CContactInfoWnd::Place(const QPoint& at, int /*hasCaption*/, const QSize& /*closeBox*/) {
    return PlaceStandard(at);
}

void CContactInfoWnd::Close() {
    if (IsWindowCreated()) {
        DestroyWindow();
    }
}

void CContactInfoWnd::GetContentSize(QSize& size) {
    size = picture_.size();
}

void CContactInfoWnd::DrawBackground(QPainter& painter, const QRect& rect) {
    painter.setPen(QColor(7, 33, 49));
    painter.setBrush(Qt::white);
    // The rectangle is shrunk by one pixel on the right and bottom so its outline falls inside the
    // window.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.drawImage(QPoint(2, 2), picture_);
}

void CContactInfoWnd::DrawContent(QPainter&) {}

void CContactInfoWnd::mouseMoveEvent(QMouseEvent* event) {
    // The base class sees the move first; then any movement over the pop-up closes it.
    CPopupInfoWnd::mouseMoveEvent(event);
    Close();
}
