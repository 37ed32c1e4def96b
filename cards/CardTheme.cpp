/*
 * Picks one of two fixed layouts for a card: type 0 gets the first, every other type the second.
 * It then builds the card's outline from that style and its frame, which is the outline joined
 * with a rounded tab for the header.
 */
#include "cards/CardTheme.h"

#include <QRectF>
#include <algorithm>

#include "cards/CardRules.h"
#include "resources/CardOutline.h"

const CardTheme& GetCardTheme(int cardType) {
    static const CardTheme kStyle1{15, 100, 132, 25, 30, 30, 1, 120, 35, 8, 0};
    static const CardTheme kStyle2{15, 102, 132, 25, 30, 12, 1, 130, 35, 8, 1};
    return cardType == 0 ? kStyle1 : kStyle2;
}

QPainterPath CardOutlinePath(const CardTheme& theme) {
    return CardOutline(theme.outlineStyle);
}

QPainterPath CardFramePath(const CardTheme& theme) {
    const QPainterPath outline = CardOutlinePath(theme);
    // The tab starts 8 pixels left of the header texts, but never left of the outline. For
    // example, Style 2's headerLeft of 12 gives 4 unless the outline starts further right.
    const int left = std::max(qRound(outline.boundingRect().left()), theme.headerLeft - 8);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(left, 0, kCardWidth - 4 - left, kCardHeaderBandHeight + 6), 6, 6);
    return outline.united(tab).simplified();
}
