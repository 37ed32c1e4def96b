// The card's "Design" menu lists the eighteen card colours as swatches that are chosen with a
// click, each named for a screen reader.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <QWidgetAction>

#include "cards/CColorMenu.h"
#include "cards/CardMenus.h"
#include "cards/CardRules.h"
#include "controls/MenuModel.h"
#include "controls/PlainToolTip.h"
#include "platform/StringTable.h"

namespace {

// Sums the absolute differences of the red, green and blue channels and ignores alpha, so
// (10,20,30) against (13,18,30) gives 3+2+0 = 5; the edge checks below accept up to 40.
int Distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

TEST(ColourMenuTest, EachEntryIsASwatchOfItsColourPair) {
    const std::vector<MenuItemModel> items = CColorMenu::Items();
    ASSERT_EQ(items.size(), 18u);
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(i);
        const MenuItemModel& item = items[static_cast<size_t>(i)];
        const CardColourPair pair = GetCardColour(i);
        // Ids run on from 32891 in colour order, so the third swatch (index 2) carries 32893,
        // which the click test expects back.
        EXPECT_EQ(item.id, 32891 + i);
        EXPECT_EQ(item.text, QStringLiteral("Colour %1").arg(i + 1));
        ASSERT_EQ(item.picture.size(), QSize(60, 20));
        // Light at the edges, dark across the middle.
        EXPECT_EQ(item.picture.pixel(30, 10) & 0xFFFFFFu, pair.dark & 0xFFFFFFu);
        EXPECT_LE(Distance(item.picture.pixel(0, 10), pair.light), 40);
        EXPECT_LE(Distance(item.picture.pixel(59, 10), pair.light), 40);
        const QColor dark(pair.dark);
        // The frame is the RGB complement of the dark colour, e.g. a dark of (0,64,200) gives a
        // frame of (255,191,55).
        EXPECT_EQ(item.pictureFrame,
                  QColor(255 - dark.red(), 255 - dark.green(), 255 - dark.blue()));
    }
    // The card's menu carries them under "Design".
    const auto menu = CardContextMenuModel(false, 1, 0);
    // "Design" must be the third entry of the card menu.
    ASSERT_EQ(menu[2].text, QStringLiteral("Design"));
    ASSERT_EQ(menu[2].submenu.size(), 18u);
    EXPECT_FALSE(menu[2].submenu[5].picture.isNull());
}

TEST(ColourMenuTest, AClickOnASwatchChoosesItsColourAndClosesTheMenu) {
    QMenu menu;
    FillMenu(menu, CColorMenu::Items());
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 18);
    auto* third = qobject_cast<QWidgetAction*>(actions[2]);
    ASSERT_NE(third, nullptr);
    QWidget* swatch = third->defaultWidget();
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->accessibleName(), QStringLiteral("Colour 3"));
    EXPECT_EQ(swatch->toolTip(), PlainToolTip(OwnText(QStringLiteral("Colour 3"))));
    // The swatch must take 62x22, two pixels wider and taller than its 60x20 picture, whichever of
    // its size hint and minimum size is larger.
    EXPECT_EQ(swatch->sizeHint().expandedTo(swatch->minimumSize()), QSize(62, 22));

    int chosen = 0;
    QObject::connect(&menu, &QMenu::triggered,
                     [&chosen](QAction* action) { chosen = action->data().toInt(); });
    // The menu is popped up first so that the click can be seen to close it.
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(menu.isVisible());
    QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(chosen, 32893);
    EXPECT_FALSE(menu.isVisible());
}

// A swatch is named, to a reader and in its tip, in the console's language.
TEST(ColourMenuTest, ASwatchIsNamedInTheOperatorsLanguage) {
    const struct {
        uint16_t language;
        const char* name;
    } rows[] = {{strings::kEnglish, "Colour 3"},
                {strings::kFrench, "Couleur 3"},
                {strings::kSpanish, "Color 3"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The UI language is global state, so it is set before the menu is filled; the swatches
        // take their names when they are built.
        strings::SetUiLanguage(row.language);
        QMenu menu;
        FillMenu(menu, CColorMenu::Items());
        auto* third = qobject_cast<QWidgetAction*>(menu.actions().value(2));
        ASSERT_NE(third, nullptr);
        QWidget* swatch = third->defaultWidget();
        ASSERT_NE(swatch, nullptr);
        EXPECT_EQ(swatch->accessibleName().toStdString(), row.name);
        EXPECT_EQ(swatch->toolTip().toStdString(),
                  PlainToolTip(OwnText(QString::fromUtf8(row.name))).toStdString());
    }
    // The language is reset to English so later tests see the default names.
    strings::SetUiLanguage(strings::kEnglish);
}

}  // namespace
