/*
 * Turns a recipe into a picture with QPainter. Draw and Render prepare a painter and hand it to
 * Paint, which switches on the recipe's kind to one drawing routine. Each routine builds its
 * shapes from the recipe's width, height, colour, look and detail, in the recipe's own coordinates
 * with (0,0) at the top left. The routines share DrawPlate for gradient plates and DrawSymbol for
 * icon glyphs; DrawSymbol falls back to DrawLabel's text when the font source lacks the font or
 * the recipe has no symbol. Many routines change the painter's pen, brush or font without
 * restoring them, so the fresh painter in Draw and the save and restore in Render keep those
 * changes from reaching the caller.
 */
#include "resources/ArtPainter.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "resources/CardOutline.h"
#include "resources/SymbolFont.h"

namespace art {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kText(7, 33, 49);
// Tahoma's stand-in: the labels drawn without the icon font.
const QString kLabelFamily = QStringLiteral("DejaVu Sans");
const QString kKeyFamily = QStringLiteral("Liberation Sans");

// Interpolates each channel, alpha included, from a at t = 0 to b at t = 1. Mix(kWhite, colour,
// 0.08) keeps 92% of the white and takes 8% of the colour, which gives the pale plates of the
// light buttons.
QColor Mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QColor WithAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// Builds a one-character string from a single UCS-4 code point.
QString SymbolText(char32_t symbol) {
    return QString::fromUcs4(&symbol, 1);
}

// A zero symbol marks a recipe without one; either that or an unavailable font sends the caller to
// its fallback.
bool HasSymbol(const SymbolFont& symbols, char32_t symbol) {
    return symbol != 0 && symbols.Available();
}

// The label in the largest bold size up to `size` that fits the box.
void DrawLabel(QPainter& p, const QRectF& box, const char* label, const QColor& ink, qreal size) {
    const QString text = QString::fromUtf8(label);
    if (text.isEmpty()) {
        return;
    }
    QFont font(kLabelFamily);
    font.setBold(true);
    // Starts at the requested size but never below 5 pixels, and shrinks one pixel per step until
    // the text fits one pixel inside the box; at 5 pixels it stops even if the text still
    // overflows. For a size of 9.6 the tries are 10, 9, 8 and so on pixels, since each size is
    // rounded.
    qreal pixels = std::max<qreal>(5, size);
    for (;;) {
        font.setPixelSize(std::max(1, qRound(pixels)));
        if (pixels <= 5 || QFontMetricsF(font).horizontalAdvance(text) <= box.width() - 1) {
            break;
        }
        pixels -= 1;
    }
    p.save();
    p.setFont(font);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}

// The symbol's em square centred on the box, `size` pixels high; the label in its place when
// the font is missing.
void DrawSymbol(QPainter& p, const SymbolFont& symbols, const QRectF& box, char32_t symbol,
                const char* label, const QColor& ink, qreal size) {
    if (!HasSymbol(symbols, symbol)) {
        // The label is drawn at 60% of the symbol size, so a 24-pixel symbol falls back to a label
        // of at most 14.4 pixels.
        DrawLabel(p, box, label, ink, size * 0.6);
        return;
    }
    const QFont font = SymbolFont::At(size);
    const QFontMetricsF metrics(font);
    const QString text = SymbolText(symbol);
    // Centres the glyph's advance horizontally; the baseline puts the middle of ascent plus
    // descent on the box's centre, so the whole em box, not the glyph's ink, is centred.
    const qreal x = box.center().x() - metrics.horizontalAdvance(text) / 2;
    const qreal baseline =
        box.center().y() - (metrics.ascent() + metrics.descent()) / 2 + metrics.ascent();
    p.save();
    // On an SVG device the glyph goes in as a filled outline, so the file needs no font where it
    // is shown; every other device draws the text with the font.
    if (p.paintEngine() != nullptr && p.paintEngine()->type() == QPaintEngine::SVG) {
        QPainterPath outline;
        outline.addText(QPointF(x, baseline), font, text);
        p.fillPath(outline, ink);
    } else {
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QPointF(x, baseline), text);
    }
    p.restore();
}

QPainterPath RoundedBox(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A plate with a top-to-bottom gradient and a one-pixel edge.
void DrawPlate(QPainter& p, const QPainterPath& shape, const QColor& top, const QColor& bottom,
               const QColor& edge) {
    // The gradient runs over the shape's bounding box from top to bottom, so a round or rounded
    // shape gets the same vertical shading as a rectangle.
    const QRectF bounds = shape.boundingRect();
    QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillPath(shape, fill);
    // A fully transparent edge colour skips the stroke. The stroke is 1 pixel wide and centred on
    // the outline, which is why callers inset their boxes by half a pixel.
    if (edge.alpha() > 0) {
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
}

void Button(QPainter& p, const SymbolFont& symbols, const Recipe& r, bool round) {
    const QColor colour(r.colour);
    // The half-pixel inset on each side keeps the 1-pixel edge inside the image and on pixel
    // centres.
    const QRectF box(0.5, 0.5, r.width - 1, r.height - 1);
    const qreal side = std::min(r.width, r.height);
    QPainterPath shape;
    if (round) {
        // The round button is a circle of the shorter side less one pixel, centred in the box; the
        // square one has corners of 3 pixels up to a 16-pixel side and 22% of the side above that,
        // 6.6 for a 49×30 button.
        const qreal d = side - 1;
        shape.addEllipse(QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d));
    } else {
        shape = RoundedBox(box, side <= 16 ? 3 : side * 0.22);
    }
    // The small filter buttons show their symbol on a light plate until they are pressed.
    const bool light = side <= 16 && r.look == Look::Normal;
    QColor ink = kWhite;
    switch (r.look) {
        case Look::Disabled:
            DrawPlate(p, shape, QColor(236, 238, 242), QColor(214, 218, 225),
                      QColor(188, 194, 203));
            ink = QColor(150, 157, 168);
            break;
        case Look::Toggled:
            // Pressed in: the plate darker at the top, as if lit from below, with a bright rim.
            DrawPlate(p, shape, colour.darker(150), colour.darker(112), colour.darker(190));
            // The rim is drawn only above 16 pixels, so a pressed 16-pixel filter shows just the
            // darker plate.
            if (side > 16) {
                p.setPen(QPen(QColor(255, 236, 150, 230), 1.5));
                p.setBrush(Qt::NoBrush);
                p.drawPath(RoundedBox(box.adjusted(2, 2, -2, -2), side * 0.16));
            }
            break;
        default:
            // A round 14-pixel button also meets the light condition, since only the side and the
            // look are checked.
            if (light) {
                DrawPlate(p, shape, Mix(kWhite, colour, 0.08), Mix(kWhite, colour, 0.2),
                          WithAlpha(colour, 150));
                ink = colour;
            } else {
                DrawPlate(p, shape, colour.lighter(128), colour, colour.darker(135));
                // A highlight on the upper half gives the plate its depth.
                QPainterPath upper;
                upper.addRect(QRectF(0, 0, r.width, r.height * 0.45));
                p.fillPath(shape.intersected(upper), QColor(255, 255, 255, 38));
            }
            break;
    }
    // Round buttons get 72% of the side, sides up to 16 get 12 pixels, and the rest 70% of the
    // side capped at 24. A 49×30 button gets 21 pixels, a 32×33 one 22.4 and a round 14×14 one
    // 10.08.
    const qreal symbolSize = round ? side * 0.72 : side <= 16 ? 12 : std::min(side * 0.7, 24.0);
    // The symbol is centred on the whole picture, not on the inset box.
    DrawSymbol(p, symbols, QRectF(0, 0, r.width, r.height), r.symbol, r.label, ink, symbolSize);
}

void Symbol(QPainter& p, const SymbolFont& symbols, const Recipe& r) {
    // The glyph fills the shorter side, so a 16×16 list symbol is drawn at 16 pixels.
    const qreal size = std::min(r.width, r.height);
    DrawSymbol(p, symbols, QRectF(0, 0, r.width, r.height), r.symbol, r.label, QColor(r.colour),
               size);
}

void Caption(QPainter& p, const SymbolFont& symbols, const Recipe& r) {
    const QRectF box(1, 1, r.width - 2, r.height - 2);
    const QPainterPath shape = RoundedBox(box, 3);
    // Any colour other than white marks the close button, which lights up in its own colour; the
    // other caption buttons use translucent white when hot and translucent black when pressed.
    const bool close = r.colour != qRgb(255, 255, 255);
    switch (r.look) {
        case Look::Hot:
            p.fillPath(shape, close ? QColor(r.colour) : QColor(255, 255, 255, 96));
            break;
        case Look::Pressed:
            p.fillPath(shape, close ? QColor(r.colour).darker(140) : QColor(0, 0, 0, 70));
            break;
        default:
            // The normal look is a faint white fill with a slightly brighter rim, inset half a
            // pixel so the 1-pixel pen stays within the shape.
            p.fillPath(shape, QColor(255, 255, 255, 22));
            p.setPen(QPen(QColor(255, 255, 255, 56), 1));
            p.drawPath(RoundedBox(box.adjusted(0.5, 0.5, -0.5, -0.5), 3));
            break;
    }
    DrawSymbol(p, symbols, QRectF(0, 0, r.width, r.height), r.symbol, r.label, kWhite, 16);
}

void PaneItem(QPainter& p, const SymbolFont& symbols, const Recipe& r) {
    const QColor colour(r.colour);
    // Inset 1.5 pixels on each side, which leaves room for the edge and for the 1.5-pixel hover
    // ring inside the picture.
    const QRectF box(1.5, 1.5, r.width - 3, r.height - 3);
    const QPainterPath shape = RoundedBox(box, 9);
    QColor ink = kWhite;
    switch (r.look) {
        case Look::On:
            DrawPlate(p, shape, colour.lighter(125), colour, colour.darker(130));
            break;
        case Look::OnHover:
            DrawPlate(p, shape, colour.lighter(150), colour.lighter(112), colour.darker(115));
            p.setPen(QPen(QColor(255, 255, 255, 170), 1.5));
            p.drawPath(RoundedBox(box.adjusted(2, 2, -2, -2), 7));
            break;
        case Look::OffHover:
            DrawPlate(p, shape, Mix(kWhite, colour, 0.1), Mix(kWhite, colour, 0.24), colour);
            ink = colour;
            break;
        default:
            DrawPlate(p, shape, QColor(247, 248, 250), QColor(232, 235, 240),
                      QColor(196, 202, 210));
            // The off look keeps a hint of the pane's colour by moving its symbol 35% of the way
            // towards grey.
            ink = Mix(colour, QColor(120, 128, 140), 0.35);
            break;
    }
    // Every look draws the symbol at a fixed 30 pixels.
    DrawSymbol(p, symbols, QRectF(0, 0, r.width, r.height), r.symbol, r.label, ink, 30);
}

QPainterPath RegularPolygon(const QPointF& centre, qreal radius, int corners, qreal startDegrees) {
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i) {
        // Corners are evenly spaced from startDegrees; with y pointing down, -90 puts the first
        // corner straight above the centre.
        const qreal angle = qDegreesToRadians(startDegrees + 360.0 * i / corners);
        polygon << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

// The status's own shape, for a machine without the icon font: outlines that differ even where
// the colours cannot be told apart.
void PresenceShape(QPainter& p, const Recipe& r) {
    const QColor colour(r.colour);
    const QPointF c(r.width / 2.0, r.height / 2.0);
    // A 16×16 picture gives radius 7: a 14-pixel disc with one pixel clear on each side.
    const qreal radius = std::min(r.width, r.height) / 2.0 - 1;
    const QRectF disc(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
    QPainterPath shape;
    QPainterPath cut;
    switch (static_cast<Shape>(r.detail)) {
        case Shape::Ring: {
            shape.addEllipse(disc);
            QPainterPath inner;
            // The ring is the disc less a disc inset by 2.5 pixels, leaving a band 2.5 pixels
            // wide.
            inner.addEllipse(disc.adjusted(2.5, 2.5, -2.5, -2.5));
            shape = shape.subtracted(inner);
            break;
        }
        case Shape::Bar:
            shape.addEllipse(disc);
            // A horizontal bar 1.24 radii wide and 2.5 pixels high is cut through the centre, 8.68
            // pixels wide at radius 7.
            cut.addRect(QRectF(c.x() - radius * 0.62, c.y() - 1.25, radius * 1.24, 2.5));
            break;
        case Shape::Clock: {
            shape.addEllipse(disc);
            QPainterPath hands;
            // The hands form one L-shaped outline 1.6 pixels thick, up from the centre to 70% of
            // the radius and right to 55% of it, later cut out of the disc.
            hands.moveTo(c + QPointF(-0.8, -radius * 0.7));
            hands.lineTo(c + QPointF(0.8, -radius * 0.7));
            hands.lineTo(c + QPointF(0.8, -0.8));
            hands.lineTo(c + QPointF(radius * 0.55, -0.8));
            hands.lineTo(c + QPointF(radius * 0.55, 0.8));
            hands.lineTo(c + QPointF(-0.8, 0.8));
            hands.closeSubpath();
            cut = hands;
            break;
        }
        case Shape::Square:
            shape.addRoundedRect(disc.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
            break;
        case Shape::Diamond:
            // Four corners from -90 degrees give top, right, bottom and left points, with the
            // radius grown half a pixel.
            shape = RegularPolygon(c, radius + 0.5, 4, -90);
            break;
        case Shape::Hexagon:
            // Six corners from 0 degrees put points at the left and right, with flat top and
            // bottom edges.
            shape = RegularPolygon(c, radius + 0.3, 6, 0);
            break;
        case Shape::Triangle:
            // The apex points up; the centre moves down 1.2 pixels and the radius grows by 1.2.
            shape = RegularPolygon(c + QPointF(0, 1.2), radius + 1.2, 3, -90);
            break;
        default:
            shape.addEllipse(disc);
            break;
    }
    // Shapes without a cut subtract an empty path, which leaves them whole.
    p.fillPath(shape.subtracted(cut), colour);
}

void Presence(QPainter& p, const SymbolFont& symbols, const Recipe& r) {
    if (!HasSymbol(symbols, r.symbol)) {
        // Without the icon font a status gets its drawn outline instead of a text label.
        PresenceShape(p, r);
        return;
    }
    // One pixel larger than the picture's shorter side: 17 for the 16-pixel statuses.
    DrawSymbol(p, symbols, QRectF(0, 0, r.width, r.height), r.symbol, r.label, QColor(r.colour),
               std::min(r.width, r.height) + 1);
}

void Handset(QPainter& p, const SymbolFont& symbols, const Recipe& r) {
    const QColor colour(r.colour);
    const QPointF c(r.width / 2.0, r.height / 2.0);
    // The disc is the shorter side less 2 pixels, 20 pixels for the 26×22 call slots.
    const qreal d = std::min(r.width, r.height) - 2;
    const QRectF disc(c.x() - d / 2, c.y() - d / 2, d, d);
    QPainterPath plate;
    plate.addEllipse(disc);
    switch (r.look) {
        case Look::Off:
            // Free: a quiet grey handset in an empty ring.
            p.setPen(QPen(QColor(205, 210, 217), 1.5));
            p.setBrush(QColor(246, 247, 249));
            // The ring is inset by half the pen width so the 1.5-pixel stroke stays on the disc.
            p.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
            // The symbol size differs per look: 66% of the disc here (13.2 for d = 20), 60% in the
            // active look and 64% otherwise.
            DrawSymbol(p, symbols, disc, r.symbol, r.label, colour, d * 0.66);
            break;
        case Look::OnHover:
            // The active call: the slot's plate in a ring of its own colour.
            DrawPlate(p, plate, colour.lighter(125), colour, colour.darker(140));
            p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(disc.adjusted(2.25, 2.25, -2.25, -2.25));
            DrawSymbol(p, symbols, disc, r.symbol, r.label, kWhite, d * 0.6);
            break;
        // Look::On, the slot in use, lands here together with any other look.
        default:
            DrawPlate(p, plate, colour.lighter(125), colour, colour.darker(140));
            DrawSymbol(p, symbols, disc, r.symbol, r.label, kWhite, d * 0.64);
            break;
    }
}

QPainterPath Star(const QPointF& centre, qreal outer, qreal inner) {
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        // Ten points alternate between the outer and inner radius, 36 degrees apart from the top,
        // making a five-pointed star.
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
        points << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

void Envelope(QPainter& p, const SymbolFont& symbols, const Recipe& r) {
    // The body leaves 5 pixels on the right and 2 at the top for the star.
    const QRectF body(0, 2, r.width - 5, r.height - 2);
    if (HasSymbol(symbols, r.symbol)) {
        // The glyph is drawn 2 pixels taller than the body: 20 pixels for the 24×20 envelope,
        // whose body is 18 high.
        DrawSymbol(p, symbols, body, r.symbol, r.label, QColor(r.colour), body.height() + 2);
    } else {
        DrawPlate(p, RoundedBox(body.adjusted(0.5, 2.5, -0.5, -1.5), 2), QColor(r.colour),
                  QColor(r.colour).darker(115), QColor(r.colour).darker(140));
        DrawLabel(p, body, r.label, kWhite, 9);
    }
    // The star says the mail is new.
    const QPainterPath star = Star(QPointF(r.width - 6, 6), 5.6, 2.4);
    // The star is drawn last so it covers the body, with a white 1.2-pixel outline around it.
    // Centred at (width - 6, 6) with an outer radius of 5.6, it reaches x = 23.6 in a 24-wide
    // picture.
    p.setPen(QPen(kWhite, 1.2));
    p.setBrush(QColor(255, 193, 7));
    p.drawPath(star);
}

void Download(QPainter& p, const SymbolFont& symbols, const Recipe& r) {
    const QRectF box(0, 0, r.width, r.height);
    const QColor colour(r.colour);
    // Detail 2 or more is a finished download, drawn once in full colour.
    if (r.detail >= 2) {
        DrawSymbol(p, symbols, box, r.symbol, r.label, colour, r.height);
        return;
    }
    // A download under way fills the arrow from below, a third and two thirds.
    DrawSymbol(p, symbols, box, r.symbol, r.label, Mix(colour, kWhite, 0.6), r.height);
    // Detail 0 fills a third and detail 1 two thirds: on a 16-pixel picture the clip covers the
    // bottom 5.33 or 10.67 pixels, and the full-colour glyph drawn again shows only inside it,
    // over the pale one.
    const qreal filled = r.height * (r.detail + 1) / 3.0;
    p.save();
    p.setClipRect(QRectF(0, r.height - filled, r.width, filled));
    DrawSymbol(p, symbols, box, r.symbol, r.label, colour, r.height);
    p.restore();
}

void Arrow(QPainter& p, const Recipe& r) {
    const qreal w = r.width;
    const qreal h = r.height;
    QPolygonF triangle;
    // Detail 0 points up, 1 down, 2 left and anything else right; each corner stays 1.5 pixels
    // inside the picture.
    switch (r.detail) {
        case 0:
            triangle << QPointF(1.5, h - 1.5) << QPointF(w - 1.5, h - 1.5) << QPointF(w / 2, 1.5);
            break;
        case 1:
            triangle << QPointF(1.5, 1.5) << QPointF(w - 1.5, 1.5) << QPointF(w / 2, h - 1.5);
            break;
        case 2:
            triangle << QPointF(w - 1.5, 1.5) << QPointF(w - 1.5, h - 1.5) << QPointF(1.5, h / 2);
            break;
        default:
            triangle << QPointF(1.5, 1.5) << QPointF(1.5, h - 1.5) << QPointF(w - 1.5, h / 2);
            break;
    }
    // The round-joined 1-pixel pen softens the triangle's corners.
    p.setPen(QPen(QColor(r.colour), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(r.colour));
    p.drawPolygon(triangle);
}

void Grip(QPainter& p, const Recipe& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(r.colour));
    // The dot positions are fixed for the 7×6 grip: two on top and one below, between them.
    for (const QPointF& dot : {QPointF(1.5, 1.5), QPointF(5.5, 1.5), QPointF(3.5, 4.5)}) {
        p.drawEllipse(dot, 1.25, 1.25);
    }
}

void Bullet(QPainter& p, const Recipe& r) {
    const QRectF disc(0.5, 0.5, r.width - 1, r.height - 1);
    // The gradient's centre sits 1.2 pixels up and left of the disc's centre and holds the lighter
    // colour, so the bullet looks lit from the top left.
    QRadialGradient shade(disc.center() - QPointF(1.2, 1.2), disc.width() * 0.7);
    shade.setColorAt(0, QColor(r.colour).lighter(150));
    shade.setColorAt(1, QColor(r.colour));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawEllipse(disc);
}

void CollapseStop(QPainter& p, const Recipe& r) {
    QPolygonF triangle;
    // Fixed heights: a downward triangle from y = 2 to 6.5, spanning the width less half a pixel
    // on each side.
    triangle << QPointF(0.5, 2) << QPointF(r.width - 0.5, 2) << QPointF(r.width / 2.0, 6.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(r.colour));
    p.drawPolygon(triangle);
}

void CollapseDown(QPainter& p, const Recipe& r) {
    // The disc uses the width for both sides, so an 11×12 picture gets a 10-pixel disc starting 1
    // pixel down.
    const QRectF disc(0.5, 1, r.width - 1, r.width - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(r.colour));
    p.drawEllipse(disc);
    QPolygonF triangle;
    const QPointF c = disc.center();
    // A dark downward triangle, 6 pixels wide and 4 high, around the disc's centre.
    triangle << c + QPointF(-3, -1.5) << c + QPointF(3, -1.5) << c + QPointF(0, 2.5);
    p.setBrush(kText);
    p.drawPolygon(triangle);
}

void Person(QPainter& p, const Recipe& r) {
    const QRectF disc(0.5, 0.5, r.width - 1, r.height - 1);
    QPainterPath plate;
    plate.addEllipse(disc);
    const QColor colour(r.colour);
    DrawPlate(p, plate, colour.lighter(160), colour.lighter(125), colour);
    // Head and shoulders, cut off by the round plate.
    const qreal w = r.width;
    const qreal h = r.height;
    QPainterPath person;
    // The head is an ellipse centred at 39% of the height; the shoulders are a larger ellipse
    // centred on the bottom edge, and intersecting both with the plate trims the shoulders to the
    // round outline.
    person.addEllipse(QPointF(w * 0.5, h * 0.39), w * 0.19, h * 0.2);
    person.addEllipse(QPointF(w * 0.5, h * 1.0), w * 0.37, h * 0.38);
    p.fillPath(person.intersected(plate), kWhite);
}

void Logo(QPainter& p, const SymbolFont& symbols, const Recipe& r) {
    // Detail 1 is the disconnected look: a grey plate without the highlight, and a red badge after
    // the symbol.
    const bool disconnected = r.detail == 1;
    const QRectF box(0.5, 0.5, r.width - 1, r.height - 1);
    const QPainterPath shape = RoundedBox(box, r.width * 0.24);
    if (disconnected) {
        DrawPlate(p, shape, QColor(160, 166, 175), QColor(118, 126, 137), QColor(96, 103, 113));
    } else {
        // The console's own green, as its active panes wear it.
        DrawPlate(p, shape, QColor(64, 184, 136), QColor(36, 112, 82), QColor(26, 86, 62));
        QPainterPath upper;
        upper.addRect(QRectF(0, 0, r.width, r.height * 0.48));
        p.fillPath(shape.intersected(upper), QColor(255, 255, 255, 40));
    }
    DrawSymbol(p, symbols, QRectF(0, 0, r.width, r.height), r.symbol, r.label, kWhite,
               r.width * 0.74);
    if (disconnected) {
        // A red "no entry" badge in the corner: the link is down.
        const qreal d = r.width * 0.56;
        const QRectF badge(r.width - d - 0.25, r.height - d - 0.25, d, d);
        // The badge is 56% of the width in the bottom right corner, with a white outline of
        // width/16 but at least 1 pixel; its bar is 56% of the badge wide and at least 1.5 pixels
        // thick. A 16-pixel logo gets an 8.96-pixel badge with a 1.79-pixel bar.
        p.setPen(QPen(kWhite, std::max<qreal>(1, r.width / 16.0)));
        p.setBrush(QColor(211, 47, 47));
        p.drawEllipse(badge);
        const qreal bar = std::max<qreal>(1.5, d * 0.2);
        p.fillRect(QRectF(badge.left() + d * 0.22, badge.center().y() - bar / 2, d * 0.56, bar),
                   kWhite);
    }
}

// The letters under the digits, as on a telephone.
constexpr const char* kPadLetters[] = {"",     "ABC", "DEF",  "GHI", "JKL", "MNO",
                                       "PQRS", "TUV", "WXYZ", "",    "+",   ""};
// Read with kPadLetters through the same key counter, so both lists must keep the same order and
// length; the literal's terminating zero is not a key.
constexpr char kPadDigits[] = "123456789*0#";

void DialPad(QPainter& p, const Recipe& r) {
    const QRectF panel(0.5, 0.5, r.width - 1, r.height - 1);
    DrawPlate(p, RoundedBox(panel, 8), QColor(250, 251, 253), QColor(224, 229, 237),
              QColor(141, 152, 170));
    QFont digitFont(kKeyFamily);
    digitFont.setPixelSize(16);
    digitFont.setBold(true);
    QFont letterFont(kKeyFamily);
    letterFont.setPixelSize(8);
    letterFont.setBold(true);
    // The counter runs face by face, row by row from the top, so the arrays are read in row order,
    // and rows times columns must not exceed their 12 entries.
    int key = 0;
    for (int y : kPadRows) {
        for (int x : kPadColumns) {
            const QRectF face(x + 0.5, y + 0.5, kPadKeyWidth - 1, kPadKeyHeight - 1);
            DrawPlate(p, RoundedBox(face, 5), QColor(255, 255, 255), QColor(229, 234, 241),
                      QColor(160, 172, 189));
            const QString letters = QString::fromLatin1(kPadLetters[key]);
            const QString digit(QChar::fromLatin1(kPadDigits[key]));
            p.setPen(kText);
            p.setFont(digitFont);
            // Keys without letters show the digit centred; the others put the digit in a 17-pixel
            // band above a 9-pixel band of letters.
            if (letters.isEmpty()) {
                p.drawText(face, Qt::AlignCenter, digit);
            } else {
                p.drawText(QRectF(face.left(), face.top() + 1, face.width(), 17),
                           Qt::AlignHCenter | Qt::AlignBottom, digit);
                p.setFont(letterFont);
                p.setPen(QColor(84, 101, 125));
                p.drawText(QRectF(face.left(), face.top() + 17, face.width(), 9),
                           Qt::AlignHCenter | Qt::AlignTop, letters);
            }
            ++key;
        }
    }
    // The close mark, where the pad's close key is.
    p.setPen(QPen(QColor(96, 110, 130), 1.6, Qt::SolidLine, Qt::RoundCap));
    // Fixed coordinates: a 6-by-6 cross near the top right of the 144-pixel-wide pad.
    p.drawLine(QPointF(129, 6), QPointF(135, 12));
    p.drawLine(QPointF(135, 6), QPointF(129, 12));
}

void CardFrame(QPainter& p, const Recipe& r) {
    constexpr qreal kBand = 19;
    // The colour index comes from detail, and CardColourAt falls back to the first pair when it is
    // out of range; r.colour is not read here.
    const CardColour colours = CardColourAt(r.detail);
    const QColor light(colours.light);
    const QColor dark(colours.dark);
    // The header tab starts where the style's header text does.
    const qreal tabLeft = r.style == 0 ? 22 : 4;
    QPainterPath tab;
    // The tab runs from tabLeft to 4 pixels short of the right edge and reaches 6 pixels below the
    // band; united with the card's outline and simplified, the frame becomes one outline, so the
    // stroke does not cross the overlap.
    tab.addRoundedRect(QRectF(tabLeft, 0.5, r.width - 4 - tabLeft, kBand + 6), 6, 6);
    const QPainterPath frame = CardOutline(r.style).united(tab).simplified();
    p.save();
    // Clipping to the frame keeps the band's rectangles within the card's rounded shape.
    p.setClipPath(frame);
    QLinearGradient band(0, 0, r.width, 0);
    band.setColorAt(0, light);
    // The header texts lie on the dark colour, which the text colour is chosen for; the light one
    // shows only at the tab's ends.
    band.setColorAt(0.1, dark);
    band.setColorAt(0.9, dark);
    band.setColorAt(1, light);
    p.fillRect(QRectF(0, 0, r.width, kBand), band);
    // A sheen on the band and a thin line under it.
    QLinearGradient sheen(0, 0, 0, kBand);
    sheen.setColorAt(0, QColor(255, 255, 255, 70));
    // The sheen fades to fully clear halfway down the band.
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, r.width, kBand), sheen);
    p.fillRect(QRectF(0, kBand, r.width, 1), dark.darker(125));
    // The clip is lifted before the 2-pixel stroke, which would otherwise lose its outer half.
    p.restore();
    p.setPen(QPen(dark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
}

// Declared ahead because PresenceStrip paints other recipes through it.
void Paint(QPainter& p, const SymbolFont& symbols, const Recipe& r);

void PresenceStrip(QPainter& p, const SymbolFont& symbols) {
    // Online, away and do not disturb, as the taskbar's presence buttons show them.
    const int ids[] = {561, 644, 573};
    for (int i = 0; i < 3; ++i) {
        // A status that Find does not return is skipped, leaving its slot empty. The strip fetches
        // only presence recipes, so the call back into Paint does not reach this function again.
        if (const Recipe* status = Find(ids[i])) {
            p.save();
            // Each status is shifted 16 pixels further right: 0, 16 and 32 in the 48-pixel strip.
            p.translate(16 * i, 0);
            Paint(p, symbols, *status);
            p.restore();
        }
    }
}

void Paint(QPainter& p, const SymbolFont& symbols, const Recipe& r) {
    // Each kind goes to one routine; the strip's own recipe fields are not passed on.
    switch (r.kind) {
        case Kind::Button:
            Button(p, symbols, r, false);
            break;
        case Kind::RoundButton:
            Button(p, symbols, r, true);
            break;
        case Kind::Symbol:
            Symbol(p, symbols, r);
            break;
        case Kind::Caption:
            Caption(p, symbols, r);
            break;
        case Kind::PaneItem:
            PaneItem(p, symbols, r);
            break;
        case Kind::Presence:
            Presence(p, symbols, r);
            break;
        case Kind::PresenceStrip:
            PresenceStrip(p, symbols);
            break;
        case Kind::Handset:
            Handset(p, symbols, r);
            break;
        case Kind::Envelope:
            Envelope(p, symbols, r);
            break;
        case Kind::Download:
            Download(p, symbols, r);
            break;
        case Kind::Arrow:
            Arrow(p, r);
            break;
        case Kind::Grip:
            Grip(p, r);
            break;
        case Kind::Bullet:
            Bullet(p, r);
            break;
        case Kind::CollapseStop:
            CollapseStop(p, r);
            break;
        case Kind::CollapseDown:
            CollapseDown(p, r);
            break;
        case Kind::Person:
            Person(p, r);
            break;
        case Kind::Logo:
            Logo(p, symbols, r);
            break;
        case Kind::DialPad:
            DialPad(p, r);
            break;
        case Kind::CardFrame:
            CardFrame(p, r);
            break;
    }
}

}  // namespace

QImage Draw(const Recipe& recipe, qreal devicePixelRatio, const SymbolFont& symbols) {
    // A ratio of zero or less is treated as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // The pixel size is the recipe size times the ratio, rounded: a 16×16 recipe at 1.5 gives a
    // 24×24 image.
    QImage image(qRound(recipe.width * ratio), qRound(recipe.height * ratio),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A painter takes no device pixel ratio below 1: a picture drawn smaller than its recipe
    // (the 16-pixel icon of a 32-pixel logo) is scaled by the painter instead.
    const bool shrunk = ratio < 1;
    // At a ratio of 0.5, a 32-pixel logo becomes a 16-pixel image whose ratio is 1 while painting,
    // and the painter scales by 0.5.
    image.setDevicePixelRatio(shrunk ? 1 : ratio);
    QPainter painter(&image);
    if (shrunk) {
        painter.scale(ratio, ratio);
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    Paint(painter, symbols, recipe);
    // The painter is ended before the ratio is set, so the image is no longer its paint device;
    // afterwards its logical size is pixels over ratio, 24 pixels at 1.5 giving 16.
    painter.end();
    image.setDevicePixelRatio(ratio);
    return image;
}

void Render(QPainter& painter, const Recipe& recipe, const SymbolFont& font) {
    // The save and restore take back the hints and the pens, brushes and fonts the drawing
    // routines set on the caller's painter.
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    Paint(painter, font, recipe);
    painter.restore();
}

}  // namespace art
