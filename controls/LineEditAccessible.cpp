/*
 * Answers screen readers for a QLineEdit through the widget, text and editable-text interfaces,
 * all reading the box live through Edit() on each call. Told() picks the text a reader gets from
 * the echo mode, and characterCount, text ranges and attributes work on that text, not on what the
 * box draws. ShowsNothing() makes caret, selection and boundary queries answer as if the box were
 * empty. Edits of the text go through QLineEdit::setText.
 */
#include "controls/LineEditAccessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

LineEditAccessible::LineEditAccessible(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText) {
    // A reader finds what the box controls through these, as with Qt's own face.
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit& LineEditAccessible::Edit() const {
    return *static_cast<QLineEdit*>(widget());
}

bool LineEditAccessible::ShowsNothing() const {
    return Edit().echoMode() == QLineEdit::NoEcho;
}

QString LineEditAccessible::Told() const {
    switch (Edit().echoMode()) {
        case QLineEdit::Normal:
            return Edit().text();
        case QLineEdit::NoEcho:
            return {};
        default:
            // Not the box's shown text: while a password is edited, or for a moment after a
            // character is typed, a box may show it in the clear.
            return MaskedForReader(Edit().text());
    }
}

void* LineEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface*>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface*>(this);
        default:
            return QAccessibleWidget::interface_cast(type);
    }
}

QString LineEditAccessible::text(QAccessible::Text type) const {
    // The value comes from Told(); when it is empty, and for every other text type, the widget
    // face answers, and an empty description falls back to the placeholder.
    QString said = type == QAccessible::Value ? Told() : QString();
    if (said.isEmpty()) {
        said = QAccessibleWidget::text(type);
    }
    if (said.isEmpty() && type == QAccessible::Description) {
        said = Edit().placeholderText();
    }
    return said;
}

void LineEditAccessible::setText(QAccessible::Text type, const QString& text) {
    if (type != QAccessible::Value) {
        QAccessibleWidget::setText(type, text);
        return;
    }
    QString given = text;
    if (const QValidator* validator = Edit().validator()) {
        int position = 0;
        // A text the validator finds only Intermediate or Invalid is dropped whole, with no fixup
        // and no partial edit.
        if (validator->validate(given, position) != QValidator::Acceptable) {
            return;
        }
    }
    Edit().setText(given);
}

QAccessible::State LineEditAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (Edit().isReadOnly()) {
        state.readOnly = true;
    } else {
        state.editable = true;
    }
    // Any masked mode, NoEcho included, marks the box as a password edit.
    if (Edit().echoMode() != QLineEdit::Normal) {
        state.passwordEdit = true;
    }
    state.selectableText = true;
    return state;
}

// ---- text ----

QString LineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    Q_UNUSED(offset);
    // The box has no attributes of its own: one run covers its whole text.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

int LineEditAccessible::characterCount() const {
    return static_cast<int>(Told().size());
}

QString LineEditAccessible::text(int startOffset, int endOffset) const {
    if (startOffset > endOffset) {
        return {};
    }
    return Told().mid(startOffset, endOffset - startOffset);
}

QString LineEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    // A box that shows nothing reports both ends as -1 and no text, so no boundary reveals how
    // many characters it holds.
    if (ShowsNothing()) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // An offset of -2 is taken as the caret position.
    if (offset == -2) {
        offset = cursorPosition();
    }
    return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
}

QString LineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
    if (ShowsNothing()) {
        *startOffset = *endOffset = -1;
        return {};
    }
    if (offset == -2) {
        offset = cursorPosition();
    }
    return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
}

QString LineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
    if (ShowsNothing()) {
        *startOffset = *endOffset = -1;
        return {};
    }
    if (offset == -2) {
        offset = cursorPosition();
    }
    return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
}

int LineEditAccessible::cursorPosition() const {
    // Reports 0 for a box that shows nothing, whatever the real caret position.
    return ShowsNothing() ? 0 : Edit().cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position) {
    Edit().setCursorPosition(position);
}

int LineEditAccessible::selectionCount() const {
    return !ShowsNothing() && Edit().hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // Both ends stay 0 for any index but 0 and when nothing is selected.
    if (selectionIndex != 0 || selectionCount() == 0) {
        return;
    }
    *startOffset = Edit().selectionStart();
    *endOffset = Edit().selectionEnd();
}

void LineEditAccessible::addSelection(int startOffset, int endOffset) {
    // The box holds one selection, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        Edit().deselect();
    }
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) {
        // Offsets become a start and a length: 2 to 5 selects 3 characters from 2.
        Edit().setSelection(startOffset, endOffset - startOffset);
    }
}

QRect LineEditAccessible::characterRect(int offset) const {
    // Where the box draws a character is its own; the caret is drawn in the middle of the caret
    // rectangle the box gives the input method, the box's scrolling included, and a character
    // lies as far from it as the text drawn between them is wide.
    const QString drawn = Edit().displayText();
    // Offsets are checked against the drawn text, so a password box measures its drawn mask
    // characters.
    if (ShowsNothing() || offset < 0 || offset >= drawn.size()) {
        return {};
    }
    const QFontMetrics metrics(Edit().font());
    const int width = metrics.horizontalAdvance(drawn.mid(offset, 1));
    if (width == 0) {
        return {};
    }
    const QRect caret = Edit().inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretAt = Edit().cursorPosition();
    // The character's x is the caret's centre shifted by the width drawn between them: with the
    // caret centred at x 50 after four characters, offset 1 lies at 50 plus the width of one
    // character minus that of four.
    const int x = caret.center().x() + metrics.horizontalAdvance(drawn.left(offset)) -
                  metrics.horizontalAdvance(drawn.left(caretAt));
    const QRect local(x, caret.top(), width, metrics.height());
    return QRect(Edit().mapToGlobal(local.topLeft()), local.size());
}

int LineEditAccessible::offsetAtPoint(const QPoint& point) const {
    if (ShowsNothing()) {
        return -1;
    }
    // Readers give the point in screen coordinates; the box wants its own.
    return Edit().cursorPositionAt(Edit().mapFromGlobal(point));
}

void LineEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // Moving the caret to the end first and then to the start makes the box scroll the end into
    // view, then the start, and leaves the caret at the start.
    Edit().setCursorPosition(endIndex);
    Edit().setCursorPosition(startIndex);
}

// ---- editable text ----

void LineEditAccessible::deleteText(int startOffset, int endOffset) {
    // The real text is edited and set whole; end minus start is the count removed, so 3 to 7
    // removes 4 characters.
    Edit().setText(Edit().text().remove(startOffset, endOffset - startOffset));
}

void LineEditAccessible::insertText(int offset, const QString& text) {
    Edit().setText(Edit().text().insert(offset, text));
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    Edit().setText(Edit().text().replace(startOffset, endOffset - startOffset, text));
}

QString MaskedForReader(const QString& text) {
    // One bullet per UTF-16 unit, so a masked text keeps the length and offsets of the real one.
    return QString(text.size(), QChar(0x25CF));
}
