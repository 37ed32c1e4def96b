#pragma once

#include <QAccessibleWidget>
#include <QString>

class QLineEdit;

// A one-line text box (QLineEdit) as a screen reader reads it, in place of Qt's own face for it.
// Qt's answers the attributes at every offset with an empty run that starts and ends at the
// offset, and a reader that joins the runs to learn where the text ends (Orca) read a filled box
// one character short as it took the focus: "127.0.0." for 127.0.0.1. Here the text is one run
// from its start to its end; everything else is answered as Qt's answers it: the name from the
// label whose buddy the box is, the read-only and focus states, the caret and the selection.
// A password box tells a bullet for each character it hides and one that shows nothing tells
// nothing, not even where its caret is, which would count the characters. The caret and
// selection notices are the box's own and come through unchanged. GUI thread.
class LineEditAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* edit);

    void* interface_cast(QAccessible::InterfaceType type) override;

    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& text) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QLineEdit& Edit() const;
    // The text a reader is given: the box's own, its bullets, or nothing.
    QString Told() const;
    // Whether the box shows nothing of what is typed into it.
    bool ShowsNothing() const;
};

// What a reader is told in place of a password's characters: a bullet for each.
QString MaskedForReader(const QString& text);
