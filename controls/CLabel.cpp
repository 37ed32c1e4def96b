/*
 * Implements a painted label whose look lives in its own fields rather than in the widget's style:
 * every setter stores a value and calls Redraw, which repaints at once, and paintEvent draws
 * background, text and frame from those fields. The blink timer only flips blinkPhase_ and
 * repaints. Each paint measures the text and decides from that whether the whole text goes into
 * the tool tip. LabelGradientBands is the geometry behind the gradient background, kept apart from
 * painting.
 */
#include "controls/CLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "controls/AccessibleEvents.h"
#include "controls/PlainToolTip.h"

std::vector<GradientBand> LabelGradientBands(const QRect& area, const QColor& start,
                                             const QColor& end) {
    std::vector<GradientBand> bands;
    const int width = area.width();
    // One band per pixel up to 100. A zero or negative width gives no bands, which also keeps the
    // divisions below from dividing by zero.
    const int count = std::min(width, 100);
    if (count <= 0) {
        return bands;
    }
    // Fixed point with 8 fraction bits, channel by channel.
    const int stepRed = ((end.red() - start.red()) << 8) / count;
    const int stepGreen = ((end.green() - start.green()) << 8) / count;
    const int stepBlue = ((end.blue() - start.blue()) << 8) / count;
    // The remainder of this division goes to the last band: a width of 250 gives 100 bands of 2
    // pixels, and the last runs from 198 to 250, 52 pixels wide.
    const int bandWidth = width / count;
    for (int i = 0; i < count; ++i) {
        const int left = area.left() + i * bandWidth;
        const int right = i == count - 1 ? area.left() + width : left + bandWidth;
        bands.push_back(
            {QRect(left, area.top(), right - left, area.height()),
             QColor(start.red() + ((stepRed * i) >> 8), start.green() + ((stepGreen * i) >> 8),
                    start.blue() + ((stepBlue * i) >> 8))});
    }
    return bands;
}

CLabel::CLabel(QWidget* parent)
    : QFrame(parent), font_(font()), timers_([this](uint32_t id) { OnTimer(id); }) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CLabel::~CLabel() = default;

bool CLabel::Create(const QString& text, Qt::Alignment alignment, const QRect& rect, int id) {
    text_ = OwnText(text);
    alignment_ = alignment;
    setProperty("controlId", id);
    // A label without a parent keeps its own font.
    font_ = parentWidget() != nullptr ? parentWidget()->font() : font();
    setGeometry(rect);
    setAccessibleName(text);
    Redraw();
    return true;
}

void CLabel::Redraw() {
    // An opaque label promises to paint every pixel, so Qt does not erase beneath it. A
    // transparent label drops that promise, so what lies behind it shows through.
    setAttribute(Qt::WA_OpaquePaintEvent, !transparent_);
    repaint();
}

void CLabel::SetBkColor(const QColor& colour, const QColor& gradientColour, bool gradient) {
    gradientStart_ = colour;
    gradientEnd_ = gradientColour;
    gradient_ = gradient;
    // solidColour_ is emptied for a gradient, so blinking text then turns black in its hidden
    // phase instead of taking the background colour.
    if (gradient) {
        solidColour_.reset();
    } else {
        solidColour_ = colour;
    }
    Redraw();
}

void CLabel::SetTextColor(const QColor& colour) {
    textColour_ = colour;
    Redraw();
}

void CLabel::SetText(const QString& own) {
    SetText(OwnText(own));
}

void CLabel::SetText(const ShownString& text) {
    // The same text again causes no rename and no repaint.
    if (text == text_) {
        return;
    }
    text_ = text;
    accessible_events::Rename(this, text.Text());
    // An emptied text drops any tool tip left over from an earlier, longer text.
    if (text.IsEmpty()) {
        UpdateToolTip(false);
    }
    Redraw();
}

void CLabel::SetFontBold(bool bold) {
    font_.setWeight(bold ? QFont::Bold : QFont::Normal);
    Redraw();
}

void CLabel::SetFontName(const QString& name) {
    // The family name is cut to its first 31 characters.
    font_.setFamily(name.left(31));
    Redraw();
}

void CLabel::SetFontUnderline(bool underline) {
    font_.setUnderline(underline);
    Redraw();
}

void CLabel::SetFontItalic(bool italic) {
    font_.setItalic(italic);
    Redraw();
}

void CLabel::SetFontSize(float points) {
    font_.setPointSizeF(points);
    Redraw();
}

void CLabel::UpdateFrame() {
    if (sunken_) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
    } else if (border_) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    setLineWidth(1);
    Redraw();
}

void CLabel::SetSunken(bool sunken) {
    sunken_ = sunken;
    UpdateFrame();
}

void CLabel::SetBorder(bool border) {
    border_ = border;
    UpdateFrame();
}

void CLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    Redraw();
}

void CLabel::StopBlink() {
    timers_.Kill(kTimerBlink);
}

void CLabel::FlashText(bool flash) {
    // Any running blink is stopped first, so switching between a text blink and a background blink
    // never leaves two timers running.
    StopBlink();
    if (flash) {
        timers_.Set(kTimerBlink, kBlinkMs);
        blinkKind_ = kBlinkText;
        // The phase starts false, so the text is hidden until the first tick kBlinkMs later.
        blinkPhase_ = false;
    } else {
        blinkKind_ = kBlinkNone;
    }
    Redraw();
}

void CLabel::FlashBackground(bool flash) {
    StopBlink();
    if (flash) {
        timers_.Set(kTimerBlink, kBlinkMs);
        blinkKind_ = kBlinkBackground;
    }
    Redraw();
}

void CLabel::SetLink(bool link, const QString& value) {
    linkMode_ = link ? kLinkWeb : kLinkNone;
    linkValue_ = value;
}

void CLabel::SetMailLink(bool link, const QString& value) {
    linkMode_ = link ? kLinkMail : kLinkNone;
    linkValue_ = value;
}

void CLabel::SetWordWrap(bool wrap) {
    wordWrap_ = wrap;
    Redraw();
}

int CLabel::HeightForText(int width) const {
    const QMargins frame =
        contentsMargins() + QMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    // The width is at least one pixel, so a very narrow label still measures into a real area.
    const int inner = std::max(1, width - frame.left() - frame.right());
    const QFontMetrics metrics(font_);
    const int flags = wordWrap_ ? Qt::TextWordWrap : Qt::TextSingleLine;
    // The 100000-pixel-tall box lets wrapped text grow as tall as it needs without being cut by
    // the measuring rect.
    const int text = metrics.boundingRect(QRect(0, 0, inner, 100000), flags, Text()).height();
    // An empty text still counts as one line of the font's height.
    return std::max(text, metrics.height()) + frame.top() + frame.bottom();
}

void CLabel::SetLinkCursor(const QCursor& cursor) {
    setCursor(cursor);
}

void CLabel::SetFontRotation(int degrees) {
    rotation_ = degrees;
    Redraw();
}

void CLabel::SetFont(const QFont& font) {
    font_ = font;
    Redraw();
}

void CLabel::OnTimer(uint32_t id) {
    if (id == kTimerBlink) {
        // Each tick flips the phase, so blinking text shows and hides every kBlinkMs.
        blinkPhase_ = !blinkPhase_;
        Redraw();
    }
}

void CLabel::UpdateToolTip(bool truncated) {
    toolTipText_ = truncated ? text_.Text() : QString();
    setToolTip(truncated ? PlainToolTip(text_) : QString());
}

void CLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    if (!transparent_) {
        if (gradient_) {
            for (const GradientBand& band :
                 LabelGradientBands(area, gradientStart_, gradientEnd_)) {
                painter.fillRect(band.rect, band.colour);
            }
        } else {
            painter.fillRect(area, solidColour_ ? *solidColour_ : palette().button().color());
        }
    }
    QColor colour = textColour_;
    if (blinkKind_ == kBlinkText && !blinkPhase_) {
        // The text vanishes into the background.
        colour = solidColour_ ? *solidColour_ : QColor(Qt::black);
    }
    painter.setPen(colour);
    painter.setFont(font_);
    const QRect textArea = contentsRect();
    const QFontMetrics metrics(font_);
    // The text is always centred vertically; only the horizontal part of the stored alignment is
    // used.
    int flags = (wordWrap_ ? Qt::TextWordWrap : Qt::TextSingleLine) | Qt::AlignVCenter;
    flags |= static_cast<int>(alignment_ & Qt::AlignHorizontal_Mask);
    const QString& text = Text();
    if (text.contains(QLatin1Char('\t'))) {
        flags |= Qt::TextExpandTabs;
    }
    // A single line counts as cut when its advance is wider than the contents rect. Wrapped text
    // counts as cut when its lines need more height than the rect has.
    const bool truncated =
        wordWrap_ ? metrics.boundingRect(textArea, flags, text).height() > textArea.height()
                  : metrics.horizontalAdvance(text) > textArea.width();
    // Only a single line gets an ellipsis; wrapped text is drawn unchanged and clipped by the
    // rect.
    const QString shown =
        truncated && !wordWrap_ ? metrics.elidedText(text, Qt::ElideRight, textArea.width()) : text;
    if (rotation_ != 0) {
        // The rotation turns about the centre of the text area, counter-clockwise for a positive
        // number of degrees.
        painter.translate(textArea.center());
        painter.rotate(-rotation_);
        painter.translate(-textArea.center());
    }
    painter.drawText(textArea, flags, shown);
    // The transform is reset so that the frame is drawn unrotated.
    painter.resetTransform();
    // The tool tip is worked out again on each paint, so it follows resizes and font changes.
    UpdateToolTip(truncated && !text.isEmpty());
    drawFrame(&painter);
}
