#pragma once

#include <QPainterPath>

// Where the parts of a card go in one of the two frame styles ("Style 1" for card type 0,
// "Style 2" otherwise) and the card's outline.
struct CardTheme {
    int iconLeft;
    int iconBottom;
    // Right edge of the body texts and of the direction arrow.
    int textRight;
    int arrowTop;
    // First body line of the idle layout and of the call layout.
    int detailTop;
    int headerLeft;
    int headerTop;
    int headerRight;
    int callTop;
    int pictureLeft;
    // The frame style whose outline (resources/CardOutline.h) the card has.
    int outlineStyle;
};

const CardTheme& GetCardTheme(int cardType);

// The outline the state colours fill.
QPainterPath CardOutlinePath(const CardTheme& theme);

// Height of the band at the top that carries the header texts.
inline constexpr int kCardHeaderBandHeight = 19;

// The drawn frame: the outline with a tab above it that carries the header texts, which start
// above the outline's top edge. It is also the card's shape while the card moves.
QPainterPath CardFramePath(const CardTheme& theme);
