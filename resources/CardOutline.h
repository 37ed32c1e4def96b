#pragma once

#include <QPainterPath>

// A card's outline in one of its two frame styles (0 "Style 1", anything else "Style 2"), closed,
// in the card's own coordinates: the frame pictures clip their band to it and the cards fill it
// with their state colours, so both draw one shape.
QPainterPath CardOutline(int style);
