#include "controls/CSearchTextBox.h"

#include <QPainter>

CSearchTextBox::CSearchTextBox(QWidget* parent) : CHalyxEdit(parent) {}

void CSearchTextBox::DrawFrame(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(hover_ ? kHoverFrame : kFrame);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(BkColor());
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

void CSearchTextBox::SetHover(bool hover) {
    if (hover != hover_) {
        hover_ = hover;
        update();
    }
}

void CSearchTextBox::OnPointerOver() {
    SetHover(true);
}

void CSearchTextBox::mouseMoveEvent(QMouseEvent*) {
    OnPointerOver();
}
