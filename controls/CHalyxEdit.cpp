/*
 * The box paints its background and calls the subclass's DrawFrame, and holds a CHalyxCustomEdit
 * inset by 2 pixels that does the editing. Create applies the settings made before it (font face,
 * size in tenths of a point, multi-line, link mode, inner id) and sizes the box to one text line.
 * An event filter on the inner edit and its viewport keeps focus_ up to date and reports pointer
 * moves to OnPointerOver.
 */
#include "controls/CHalyxEdit.h"

#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "controls/CHalyxCustomEdit.h"
#include "controls/WindowUtilities.h"
#include "resources/Resources.h"

CHalyxEdit::CHalyxEdit(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

CHalyxEdit::~CHalyxEdit() = default;

bool CHalyxEdit::Create(const QString& text, bool visible, const QRect& rect, int id) {
    // Create fails when RegisterWndClass gives an empty result.
    if (RegisterWndClass("WVXTextBox", 0, Qt::ArrowCursor, QBrush(palette().window())).empty()) {
        return false;
    }
    setProperty("controlId", id);
    setAccessibleName(text.isEmpty() ? Resources::String(StringId::kTextBoxName) : text);
    setGeometry(rect);

    inner_ = new CHalyxCustomEdit(this);
    inner_->SetLinkMode(linkMode_);
    // The rectangle is temporary; LayoutInner puts the edit in its place further down.
    if (!inner_->Create(multiLine_, QRect(2, 2, 18, 18), innerId_)) {
        delete inner_;
        inner_ = nullptr;
        return false;
    }
    inner_->setAccessibleName(accessibleName());
    // Focus events come to the edit itself, but mouse moves come to its viewport, so both are
    // filtered.
    inner_->installEventFilter(this);
    inner_->viewport()->installEventFilter(this);
    connect(inner_, &QPlainTextEdit::textChanged, this, [this] { OnInnerTextChanged(); });
    // Focusing the box passes the focus on to the inner edit.
    setFocusProxy(inner_);

    QFont font(faceName_);
    // Sizes are in tenths of a point: the default 90 gives 9.0 pt.
    font.setPointSizeF(fontSize_ / 10.0);
    font.setStyleStrategy(QFont::PreferAntialias);
    setFont(font);
    // Runs only now because ApplyColours does nothing while inner_ is null.
    ApplyColours();
    inner_->SetLinkFont(font);
    // One line of text and the frame around it.
    const int textHeight = QFontMetrics(font).boundingRect(QStringLiteral("tp")).height();
    // The 4 pixels of inset plus 2 more go around the text. For example, a font height of 15 gives
    // a box 21 high and an inner edit 17 high.
    resize(width(), std::max(textHeight, QFontMetrics(font).height()) + 6);
    // A hidden box gets its resize event only when shown; its edit is placed now.
    LayoutInner();
    setVisible(visible);
    return true;
}

void CHalyxEdit::DestroyWindow() {
    delete inner_;
    // Cleared so that Text, HasFocus, ApplyColours and LayoutInner see no edit afterwards.
    inner_ = nullptr;
    hide();
}

bool CHalyxEdit::HasFocus() const {
    return inner_ != nullptr && inner_->hasFocus();
}

QString CHalyxEdit::Text() const {
    return inner_ != nullptr ? inner_->Text() : QString();
}

void CHalyxEdit::SetTextColor(const QColor& colour) {
    textColour_ = colour;
    ApplyColours();
}

void CHalyxEdit::SetBkColor(const QColor& colour) {
    background_ = colour;
    ApplyColours();
}

void CHalyxEdit::ApplyColours() {
    if (inner_ == nullptr) {
        return;
    }
    QPalette colours = inner_->palette();
    colours.setColor(QPalette::Text, textColour_);
    colours.setColor(QPalette::Base, background_);
    inner_->setPalette(colours);
    update();
}

void CHalyxEdit::resizeEvent(QResizeEvent*) {
    LayoutInner();
}

void CHalyxEdit::LayoutInner() {
    if (inner_ != nullptr) {
        // Clamped at zero for a box narrower or shorter than 4 pixels.
        inner_->setGeometry(2, 2, std::max(0, width() - 4), std::max(0, height() - 4));
    }
}

void CHalyxEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The box is marked opaque when painting, so it must fill its whole area itself.
    painter.fillRect(rect(), background_);
    DrawFrame(painter);
}

bool CHalyxEdit::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
            if (watched == inner_) {
                focus_ = true;
                update();
            }
            break;
        case QEvent::FocusOut:
            if (watched == inner_) {
                focus_ = false;
                update();
            }
            break;
        case QEvent::MouseMove:
            OnPointerOver();
            break;
        default:
            break;
    }
    // The base class gets every event after this, so none is consumed here.
    return QWidget::eventFilter(watched, event);
}
