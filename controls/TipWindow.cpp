/*
 * Shows a rich-text label styled as a desktop tip at a chosen screen point. The constructor takes
 * the tip palette, font, frame margin and opacity from the style. ShowAt sizes the label to its
 * markup, keeps it on the screen under the point, and then shows it. paintEvent draws the tip
 * panel under the text.
 */
#include "controls/TipWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QToolTip>
#include <algorithm>

#include "controls/TransparentTips.h"

TipWindow::TipWindow(QWidget* owner)
    : QLabel(owner, Qt::ToolTip | Qt::BypassGraphicsProxyWidget | Qt::WindowDoesNotAcceptFocus) {
    setObjectName("tipWindow");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft);
    setIndent(1);
    setTextFormat(Qt::RichText);
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
}

TipWindow::~TipWindow() = default;

void TipWindow::ShowAt(const QPoint& globalPoint, const QString& markup) {
    setText(markup);
    adjustSize();
    QPoint at = globalPoint;
    if (const QScreen* screen = QGuiApplication::screenAt(globalPoint)) {
        const QRect room = screen->availableGeometry();
        // right() + 1 - width() is the last left edge that still fits: an area of 0 to 1919 and a
        // width of 300 allow at most 1620. A point on no screen is used unchanged.
        at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - width())));
        at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - height())));
    }
    move(at);
    show();
    raise();
    // Comes after show() because only a visible tip gets the flag.
    TransparentTips::LetClicksThrough(this);
}

void TipWindow::paintEvent(QPaintEvent* event) {
    QStylePainter painter(this);
    QStyleOptionFrame panel;
    panel.initFrom(this);
    painter.drawPrimitive(QStyle::PE_PanelTipLabel, panel);
    painter.end();
    QLabel::paintEvent(event);
}
