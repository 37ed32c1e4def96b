#pragma once

#include <QImage>
#include <QPainter>

#include "resources/ArtTable.h"
#include "resources/SymbolFont.h"

namespace art {

// Draws a recipe with QPainter at its size for a device pixel ratio: the image has size x ratio
// pixels and carries the ratio, so a painter draws it at the recipe's size. Symbols come from
// the icon font or, where the font source has none, from the recipe's text label.
QImage Draw(const Recipe& recipe, qreal devicePixelRatio,
            const SymbolFont& font = SymbolFont::Installed());

// Draws a recipe at its own size on any painter. On a vector device (an SVG file) the symbols go
// as outlines, so the drawing needs no font where it is shown.
void Render(QPainter& painter, const Recipe& recipe,
            const SymbolFont& font = SymbolFont::Installed());

}  // namespace art
