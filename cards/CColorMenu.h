#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <vector>

#include "controls/MenuModel.h"

// The colour list inside a card's "Design" menu: eighteen entries, one per card colour, each
// drawn as a swatch of its colour pair (light at the left, dark in the middle, light again at
// the right) instead of a text. The entry under the pointer is framed in the inverse of its dark
// colour. GUI thread.
class CColorMenu {
public:
    static constexpr QSize kItemSize{60, 20};

    // The entries: command ids 32891 to 32908, colours 0 to 17; each text ("Colour 1" ...)
    // names its entry for a screen reader.
    static std::vector<MenuItemModel> Items();
    // The swatch of a colour index, the whole entry's size.
    static QImage Swatch(int index);
    // The frame of the entry under the pointer: 255 minus each part of the dark colour.
    static QColor SelectionFrame(int index);
};
