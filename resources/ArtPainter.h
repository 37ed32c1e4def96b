#pragma once

#include <QImage>

#include "resources/ArtTable.h"
#include "resources/SymbolFont.h"

namespace art {

// Draws a recipe with QPainter at its size for a device pixel ratio: the image has size x ratio
// pixels and carries the ratio, so a painter draws it at the recipe's size. Symbols come from
// the icon font or, where the font source has none, from the recipe's text label.
QImage Draw(const Recipe& recipe, qreal devicePixelRatio,
            const SymbolFont& font = SymbolFont::Installed());

}  // namespace art
