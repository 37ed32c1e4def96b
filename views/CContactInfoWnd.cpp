/*
 * A picture pop-up for a contact. Its content size is the picture's size, its background is a
 * white box with a dark border and the picture drawn 2 px in, and any mouse move over it closes
 * it.
 */
#include "views/CContactInfoWnd.h"

#include <QPainter>

CContactInfoWnd::CContactInfoWnd(QWidget* parent) : CPopupInfoWnd(parent) {
    setObjectName("contactInfo");
    setAccessibleName("Picture");
    kind = kContactPicture;
    animationEffect = 2;
    animationSteps = 20;
    animationTimeMs = 200;
}

CContactInfoWnd::~CContactInfoWnd() = default;

// The caption and close-box arguments are ignored. Placement is left to PlaceStandard at the given
// point.
int CContactInfoWnd::Place(const QPoint& at, int /*hasCaption*/, const QSize& /*closeBox*/) {
    return PlaceStandard(at);
}

// Destroys the window only when it exists, so Close may be called again after the pop-up is gone.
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
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.drawImage(QPoint(2, 2), picture_);
}

void CContactInfoWnd::DrawContent(QPainter&) {}

void CContactInfoWnd::mouseMoveEvent(QMouseEvent* event) {
    CPopupInfoWnd::mouseMoveEvent(event);
    Close();
}
