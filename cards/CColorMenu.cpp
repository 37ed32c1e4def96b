/*
 * Builds the colour entries of a card's design menu. Items walks every card colour index and gives
 * each entry a command id, a numbered caption, a swatch from Swatch and a frame colour from
 * SelectionFrame; both read the colour pair from GetCardColour.
 */
#include "cards/CColorMenu.h"

#include <QLinearGradient>
#include <QPainter>

#include "cards/CardMenus.h"
#include "cards/CardRules.h"
#include "resources/Resources.h"

namespace {}  // namespace

std::vector<MenuItemModel> CColorMenu::Items() {
    std::vector<MenuItemModel> items;
    for (int i = 0; i < kCardColourCount; ++i) {
        MenuItemModel item =
            MenuItem(kCmdColourFirst + i, Resources::String(StringId::kColour).arg(i + 1));
        item.picture = Swatch(i);
        item.pictureFrame = SelectionFrame(i);
        items.push_back(std::move(item));
    }
    return items;
}

QImage CColorMenu::Swatch(int index) {
    const CardColourPair pair = GetCardColour(index);
    const QColor light(pair.light);
    const QColor dark(pair.dark);
    QImage swatch(kItemSize, QImage::Format_ARGB32_Premultiplied);
    swatch.fill(Qt::white);
    QPainter painter(&swatch);
    // A white row stays above and below the bands, which cover rows 1 to 18 of 20. Across, the
    // light-to-dark ramp covers x 0 to 14, the dark band 15 to 44 and the dark-to-light ramp 45 to
    // 59.
    const int top = 1;
    const int height = kItemSize.height() - 2;
    QLinearGradient left(0, 0, 15, 0);
    left.setColorAt(0, light);
    left.setColorAt(1, dark);
    painter.fillRect(QRect(0, top, 15, height), left);
    painter.fillRect(QRect(15, top, 30, height), dark);
    QLinearGradient right(45, 0, kItemSize.width(), 0);
    right.setColorAt(0, dark);
    right.setColorAt(1, light);
    painter.fillRect(QRect(45, top, kItemSize.width() - 45, height), right);
    return swatch;
}

QColor CColorMenu::SelectionFrame(int index) {
    const QColor dark(GetCardColour(index).dark);
    // Each channel is inverted, so a dark colour of (0, 64, 128) gives a frame of (255, 191, 127).
    return QColor(255 - dark.red(), 255 - dark.green(), 255 - dark.blue());
}
