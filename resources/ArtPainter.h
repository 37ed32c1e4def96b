#pragma once

#include <QImage>

#include "resources/ArtTable.h"

namespace art {

// Draws a recipe with QPainter at its size for a device pixel ratio: the image has size x ratio
// pixels and carries the ratio, so a painter draws it at the recipe's size. Symbols come from
// the icon font (SymbolFont) or, without it, from the recipe's text label.
QImage Draw(const Recipe& recipe, qreal devicePixelRatio);

}  // namespace art
