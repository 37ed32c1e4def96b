/*
 * Draws a finished CardLayout onto a painter in three layers: the background, then the pictures
 * with the frame and icons, then the texts. All geometry and colours come from the layout. The
 * only choices made here are the blink phase, whether a glow image is given, and whether the frame
 * picture covers the whole card. Wherever a step sets a clip, it saves and restores the painter
 * around it, so one layer's clipping does not carry into the next.
 */
#include "cards/CardPainter.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "cards/CardLayout.h"
#include "cards/CardTheme.h"
#include "platform/Picture.h"
#include "popups/PictureImage.h"
#include "resources/Resources.h"

namespace {

void PaintCardBackground(QPainter& painter, const CardLayout& layout, const QImage* glow,
                         bool blinkPhase) {
    const QRect client(0, 0, kCardWidth, kCardHeight);
    // The glow is read from offset (7, 7) of its image and placed at (-3, -3), so it reaches three
    // pixels past every edge of the card.
    if (!blinkPhase && layout.background == CardBackground::Glow && glow != nullptr) {
        painter.drawImage(QPoint(-3, -3), *glow, QRect(7, 7, kCardWidth + 6, kCardHeight + 6));
    } else if (!blinkPhase && layout.background == CardBackground::Bands) {
        // The bands run light to dark over the left 36 pixels, stay solid dark up to x = 109, then
        // go from dark back to light at the right edge.
        QLinearGradient left(0, 0, 36, 0);
        left.setColorAt(0, QColor(layout.colours.light));
        left.setColorAt(1, QColor(layout.colours.dark));
        painter.fillRect(QRect(0, 0, 36, kCardHeight), left);
        painter.fillRect(QRect(36, 0, 73, kCardHeight), QColor(layout.colours.dark));
        QLinearGradient right(109, 0, kCardWidth, 0);
        right.setColorAt(0, QColor(layout.colours.dark));
        right.setColorAt(1, QColor(layout.colours.light));
        painter.fillRect(QRect(109, 1, kCardWidth - 109, kCardHeight - 1), right);
    } else {
        painter.fillRect(client, Qt::white);
    }
    // In the blink phase only white is drawn here and the state colours are skipped, which makes a
    // ringing card alternate with white.
    if (blinkPhase) {
        return;
    }
    // The state colours, from the middle out to the top and the bottom edge.
    QLinearGradient fill(0, 0, 0, kCardHeight);
    fill.setColorAt(0, QColor(layout.gradient.edges));
    fill.setColorAt(0.5, QColor(layout.gradient.middle));
    fill.setColorAt(1, QColor(layout.gradient.edges));
    painter.fillPath(CardOutlinePath(GetCardTheme(layout.cardType)), fill);
}

void PaintCardPictures(QPainter& painter, const CardLayout& layout) {
    // The thumbnail is clipped to a rounded rectangle; save and restore drop that clip before the
    // frame is drawn.
    if (layout.thumbnail && !layout.thumbnailArea.isEmpty()) {
        QPainterPath round;
        round.addRoundedRect(layout.thumbnailArea, 2.5, 2.5);
        painter.save();
        painter.setClipPath(round, Qt::IntersectClip);
        painter.drawImage(layout.thumbnailArea.topLeft(), PictureView(*layout.thumbnail));
        painter.restore();
    } else if (!layout.defaultPicture.isEmpty()) {
        painter.drawImage(layout.defaultPicture.topLeft(), Resources::Image(kDefaultCardPicture));
    }

    // The style's frame picture in the card's colour; without one that covers the whole card,
    // the outline with a header band in that colour.
    const QImage frame = Resources::Image(layout.frameId);
    // Only a picture of exactly the card's size counts as a frame; an image of any other size
    // makes the code draw the outline instead.
    if (frame.size() == QSize(kCardWidth, kCardHeight)) {
        painter.drawImage(0, 0, frame);
    } else {
        const QPainterPath framePath = CardFramePath(GetCardTheme(layout.cardType));
        painter.save();
        painter.setClipPath(framePath, Qt::IntersectClip);
        QLinearGradient band(0, 0, kCardWidth, 0);
        band.setColorAt(0, QColor(layout.colours.light));
        band.setColorAt(0.1, QColor(layout.colours.dark));
        band.setColorAt(0.9, QColor(layout.colours.dark));
        band.setColorAt(1, QColor(layout.colours.light));
        painter.fillRect(QRect(0, 0, kCardWidth, kCardHeaderBandHeight), band);
        painter.restore();
        // The outline is stroked after restore, so its 2-pixel pen is not halved by the clip to
        // the same path.
        painter.setPen(QPen(QColor(layout.colours.dark), 2));
        painter.drawPath(framePath);
    }
    for (const CardIcon* icon : {&layout.presenceIcon, &layout.arrow}) {
        if (icon->id != 0) {
            painter.drawImage(icon->rect.topLeft(), Resources::Image(icon->id));
        }
    }
}

}  // namespace

void PaintCard(QPainter& painter, const CardLayout& layout, const QImage* glow, bool blinkPhase) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    PaintCardBackground(painter, layout, glow, blinkPhase);
    PaintCardPictures(painter, layout);
    // Texts from the exchange are drawn as they stand: plain text, never markup.
    for (const CardText& text : layout.texts) {
        painter.setFont(CardFont(text.font));
        painter.setPen(QColor(text.colour));
        painter.drawText(text.box, text.flags, text.text);
    }
    painter.restore();
}
