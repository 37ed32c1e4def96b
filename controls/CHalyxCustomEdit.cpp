/*
 * The edit keeps a copy of its plain text and, in link mode, rescans it for link words on every
 * text change, storing for each link its character range, its target ("mailto:" put before mail
 * words) and one rectangle per shown line the link covers. Links are drawn as extra selections
 * coloured by their hover flag. Mouse moves test the rectangles to set hover and the pointer
 * shape, and a link opens only when press and release hit the same target with no selection made.
 * Resizes and scrolls move the characters, so they place the rectangles again.
 */
#include "controls/CHalyxCustomEdit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <utility>

#include "controls/OpenLink.h"

// Scroll bars start off; for a multi-line edit UpdateAutoScrollBar turns the vertical one on
// later.
CHalyxCustomEdit::CHalyxCustomEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameStyle(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    // The viewport gets the mouse events, and tracking makes moves arrive without a button held,
    // which hover needs.
    viewport()->setMouseTracking(true);
    // Typing, pasting and SetText all come through here, so textCopy_ and links_ stay in step with
    // the shown text.
    connect(this, &QPlainTextEdit::textChanged, this, &CHalyxCustomEdit::OnTextChanged);
}

CHalyxCustomEdit::~CHalyxCustomEdit() = default;

bool CHalyxCustomEdit::Create(bool multiLine, const QRect& rect, int id) {
    multiLine_ = multiLine;
    setProperty("controlId", id);
    setLineWrapMode(multiLine ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // Tab moves on in every box: a message's text takes no tab from the keyboard (the wire turns
    // it into blanks anyway), and the keyboard must be able to leave the box.
    setTabChangesFocus(true);
    // Only a multi-line edit gets the automatic scroll bar; a one-line edit's bar stays off.
    autoScrollBar_ = multiLine;
    lineLimit_ = kAutoScrollLineLimit;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setGeometry(rect);
    show();
    return true;
}

void CHalyxCustomEdit::SetText(const QString& text) {
    setPlainText(text);
    // Links are found in the edit's own text: it keeps a CR LF (or a lone CR) as one line break,
    // and the positions of the links are the edit's positions.
    textCopy_ = toPlainText();
    UpdateAutoScrollBar();
    ScanLinks();
}

void CHalyxCustomEdit::SetLinkFont(const QFont& font) {
    setFont(font);
    underlined_ = font;
    underlined_.setUnderline(true);
    // The height of a line in the font the edit starts with.
    lineHeight_ = QFontMetrics(QApplication::font()).height();
    // Segment widths are measured in underlined_, so a new font needs the links placed again.
    ScanLinks();
}

void CHalyxCustomEdit::OnTextChanged() {
    textCopy_ = toPlainText();
    UpdateAutoScrollBar();
    ScanLinks();
}

// Each block counts its laid-out lines, or 1 when it has no layout or no lines yet. For example, a
// paragraph wrapped into 3 lines followed by an empty paragraph gives 4.
int CHalyxCustomEdit::ShownLineCount() const {
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        lines += layout != nullptr && layout->lineCount() > 0 ? layout->lineCount() : 1;
    }
    return lines;
}

bool CHalyxCustomEdit::IsScrollBarShown() const {
    return verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void CHalyxCustomEdit::UpdateAutoScrollBar() {
    if (!autoScrollBar_) {
        return;
    }
    // With the limit of 4, five shown lines turn the bar on and four turn it off.
    const bool show = ShownLineCount() > lineLimit_;
    setVerticalScrollBarPolicy(show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void CHalyxCustomEdit::keyPressEvent(QKeyEvent* event) {
    // A one-line edit leaves Enter to its window.
    if (!multiLine_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // The ignored key goes on to the parent widget, so the window can act on Enter.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CHalyxCustomEdit::insertFromMimeData(const QMimeData* source) {
    if (multiLine_ || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // A one-line edit takes the first line of what is pasted.
    QString text = source->text();
    // The first CR or LF ends the kept text: "abc\r\ndef" inserts "abc". Pastes without text, and
    // any paste into a multi-line edit, go to the base class.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (end >= 0) {
        text.truncate(end);
    }
    insertPlainText(text);
}

// ---- links ----

void CHalyxCustomEdit::ScanLinks() {
    // Links are dropped first, so turning link mode off leaves none, and clearing the extra
    // selections removes the old underlines.
    links_.clear();
    if (!linkMode_) {
        setExtraSelections({});
        return;
    }
    const QString& text = textCopy_;
    int wordStart = 0;
    // i runs one past the last character, so the word that ends the text is also tested, at the
    // end position.
    for (int i = 0; i <= text.size(); ++i) {
        if (!IsLinkDelimiter(text, i)) {
            continue;
        }
        const QString word = text.mid(wordStart, i - wordStart);
        bool isEmail = false;
        if (!word.isEmpty() && IsLinkWord(word, isEmail)) {
            LinkInfo link;
            link.start = wordStart;
            link.length = i - wordStart;
            link.target = isEmail ? QStringLiteral("mailto:%1").arg(word) : word;
            links_.push_back(std::move(link));
        }
        // The next word starts after the delimiter; two delimiters in a row give an empty word,
        // which is skipped.
        wordStart = i + 1;
    }
    PlaceSegments();
    PaintLinks();
}

void CHalyxCustomEdit::PlaceSegments() {
    // One part for every shown line a link spans, where the edit shows its characters.
    const QFontMetrics metrics(underlined_);
    for (LinkInfo& link : links_) {
        link.segments.clear();
        int partStart = link.start;
        QRect first;
        // p also takes the position just past the link. That position's empty rectangle closes the
        // last segment.
        for (int p = link.start; p <= link.start + link.length; ++p) {
            QRect here;
            if (p < link.start + link.length) {
                QTextCursor cursor(document());
                cursor.setPosition(p);
                here = cursorRect(cursor);
            }
            if (p == link.start) {
                first = here;
                continue;
            }
            // A new segment starts only where the cursor's top changes, meaning a new shown line.
            // For example, a 10-character link wrapped after 6 gives characters 0–5 when p is 6
            // and characters 6–9 when p is 10.
            if (p < link.start + link.length && here.top() == first.top()) {
                continue;
            }
            LinkSegment segment;
            segment.text = textCopy_.mid(partStart, p - partStart);
            // The segment begins at its first character's cursor rectangle, with the underlined
            // text's width and at least a line's height.
            segment.rect = QRect(first.left(), first.top(), metrics.horizontalAdvance(segment.text),
                                 std::max(lineHeight_, first.height()));
            link.segments.push_back(std::move(segment));
            partStart = p;
            first = here;
        }
    }
}

void CHalyxCustomEdit::PaintLinks() {
    // The edit draws the links itself, under its own selection highlight.
    QList<QTextEdit::ExtraSelection> selections;
    for (const LinkInfo& link : links_) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document());
        selection.cursor.setPosition(link.start);
        selection.cursor.setPosition(link.start + link.length, QTextCursor::KeepAnchor);
        selection.format.setForeground(link.hover ? kLinkHoverColour : kLinkColour);
        selection.format.setFontUnderline(true);
        selection.format.setUnderlineColor(link.hover ? kLinkHoverColour : kLinkColour);
        selections.append(selection);
    }
    // setExtraSelections replaces the whole list, so every link is sent again whenever any hover
    // changes.
    setExtraSelections(selections);
}

// Returns the index of the first link that has any segment containing the point. Points come from
// viewport mouse events, the same coordinates cursorRect gave the segments.
int CHalyxCustomEdit::LinkAt(const QPoint& point) const {
    for (size_t i = 0; i < links_.size(); ++i) {
        for (const LinkSegment& segment : links_[i].segments) {
            if (segment.rect.contains(point)) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

void CHalyxCustomEdit::mouseMoveEvent(QMouseEvent* event) {
    // The base class runs first, so selecting by drag still works in link mode.
    QPlainTextEdit::mouseMoveEvent(event);
    if (!linkMode_) {
        return;
    }
    const int under = LinkAt(event->position().toPoint());
    bool changed = false;
    for (size_t i = 0; i < links_.size(); ++i) {
        const int hover = static_cast<int>(i) == under ? 1 : 0;
        if (links_[i].hover != hover) {
            links_[i].hover = hover;
            changed = true;
        }
    }
    // Repainting happens only when some hover flag changed, not on every move.
    if (changed) {
        PaintLinks();
    }
    viewport()->setCursor(under >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void CHalyxCustomEdit::leaveEvent(QEvent* event) {
    QPlainTextEdit::leaveEvent(event);
    bool changed = false;
    for (LinkInfo& link : links_) {
        // Remembers whether any link was lit before all flags are cleared.
        changed = changed || link.hover != 0;
        link.hover = 0;
    }
    if (changed) {
        PaintLinks();
    }
}

void CHalyxCustomEdit::mousePressEvent(QMouseEvent* event) {
    // Cleared on each press, so an earlier press cannot open a link.
    pressTarget_.clear();
    if (linkMode_ && event->button() == Qt::LeftButton) {
        const int under = LinkAt(event->position().toPoint());
        if (under >= 0) {
            pressTarget_ = links_[under].target;
        }
    }
    QPlainTextEdit::mousePressEvent(event);
}

void CHalyxCustomEdit::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (!linkMode_ || event->button() != Qt::LeftButton) {
        return;
    }
    // Takes the pressed target and clears it, so each press can open at most once.
    const QString pressed = std::exchange(pressTarget_, QString());
    // A release that ends a drag selection opens nothing.
    if (pressed.isEmpty() || textCursor().hasSelection()) {
        return;
    }
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    const QPoint point = event->position().toPoint();
    // A release more than a line below the top of the text's last position opens nothing.
    if (point.y() > cursorRect(end).top() + lineHeight_) {
        return;
    }
    const int under = LinkAt(point);
    // The release must land on a link with the same target as the press.
    if (under >= 0 && links_[under].target == pressed) {
        OpenLink(pressed, linkOpener_);
    }
}

void CHalyxCustomEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A new width changes wrapping, so the line count and the link positions change too.
    UpdateAutoScrollBar();
    PlaceSegments();
}

void CHalyxCustomEdit::scrollContentsBy(int dx, int dy) {
    QPlainTextEdit::scrollContentsBy(dx, dy);
    // Scrolling moves the characters in the viewport, so the segments must follow.
    PlaceSegments();
}
