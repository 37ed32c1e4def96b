#include "controls/CSearchTextBox.h"

#include <QFocusEvent>
#include <QPainter>

#include "controls/CHalyxCustomEdit.h"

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

void CSearchTextBox::SelectText() {
    if (Inner() != nullptr) {
        Inner()->selectAll();
    }
}

bool CSearchTextBox::eventFilter(QObject* watched, QEvent* event) {
    // The box keeps its text from search to search: when the keyboard comes into it, that text
    // is selected, so that a new name typed replaces it and a reader says it is selected. A
    // click places the caret where it falls, and a closing menu or window gives the box back as
    // it was.
    if (event->type() == QEvent::FocusIn && watched == Inner()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason) {
            SelectText();
        }
    }
    return CHalyxEdit::eventFilter(watched, event);
}
