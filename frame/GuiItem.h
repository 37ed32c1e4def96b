#pragma once

#include <QImage>
#include <QRect>
#include <array>
#include <string>

// A drawn item: the dialer's call rows and the hover menu's pictures extend it. Pictures are
// held by value (their pixels are shared between copies), so an item never frees what another
// still draws.
struct GuiItem {
    QRect rect;
    QImage primaryImage;
    std::array<QImage, 3> images;  // the further pictures of the item's states
    QImage secondaryImage;
    int state = 0;
    int showPrimaryImage = 0;
    int ownsImages = 1;
    int slot = 0;
    int idle = 1;
    int visible = 0;
    int id = 0;
    std::string text;

    virtual ~GuiItem() = default;
};
