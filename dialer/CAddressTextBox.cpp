/*
 * Wraps an inner custom edit so that panes can fill, select or extend the box, and every method
 * does nothing while that inner edit is absent. Text changes are passed up only for the two
 * messenger ids, to the nearest console pane among the box's ancestors.
 */
#include "dialer/CAddressTextBox.h"

#include <QTextCursor>

#include "controls/CHalyxCustomEdit.h"
#include "frame/CConsoleWndBase.h"

CAddressTextBox::CAddressTextBox(QWidget* parent) : CHalyxEdit(parent) {}

void CAddressTextBox::SetText(const QString& text) {
    if (Inner() == nullptr) {
        return;
    }
    ShowText(text);
    Inner()->setFocus();
}

void CAddressTextBox::ShowText(const QString& text) {
    if (Inner() == nullptr) {
        return;
    }
    Inner()->SetText(text);
    Inner()->moveCursor(QTextCursor::End);
}

void CAddressTextBox::SelectAll() {
    if (Inner() == nullptr) {
        return;
    }
    Inner()->setFocus();
    Inner()->selectAll();
    Inner()->ensureCursorVisible();
}

void CAddressTextBox::AppendChar(QChar character) {
    if (Inner() == nullptr) {
        return;
    }
    // The caret goes to the end first, so the character lands after the text even when the
    // operator had selected part of it.
    Inner()->moveCursor(QTextCursor::End);
    Inner()->insertPlainText(QString(character));
    Inner()->moveCursor(QTextCursor::End);
}

void CAddressTextBox::DrawFrame(QPainter&) {}

void CAddressTextBox::OnInnerTextChanged() {
    CHalyxCustomEdit* inner = Inner();
    const int id = inner->property("controlId").toInt();
    if (id != kMessengerAddressId && id != kMessengerMessageId) {
        return;
    }
    // Walks up the parents and stops at the first CConsoleWndBase; a box with no such ancestor
    // reports nothing.
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* pane = dynamic_cast<CConsoleWndBase*>(up)) {
            if (id == kMessengerAddressId) {
                pane->OnAddressEditChange(inner);
            } else {
                pane->OnMessageEditChange(inner);
            }
            return;
        }
    }
}
