// The pictures the windows load by id: each is drawn at the size its window expects, shows
// something, differs from the others of its group, and stays sharp on a high-density screen,
// with the icon font and without it.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "resources/ArtTable.h"
#include "resources/Resources.h"
#include "resources/SymbolFont.h"

namespace {

// The groups whose pictures an operator must tell apart.
enum Group {
    kLogo,
    kPaneItem,
    kPaneTitle,
    kMenuArrow,
    kDialerButton,
    kDialerDisabled,
    kDialerPressed,
    kSlot,
    kPaneButton,
    kHistoryFilter,
    kListIcon,
    kPresence,
    kCaption,
    kScrollArrow,
    kMark,
    kDefaultPicture,
    kDialPad,
    kCardFrame,
    kStrip,
};

struct Picture {
    int id;
    int width;
    int height;
    Group group;
};

// Every picture id the windows load, at the size the window lays it out with.
std::vector<Picture> WindowPictures() {
    std::vector<Picture> rows = {
        // The logo: About box and window icon, tray, caption, disconnected look, wizard header.
        {128, 32, 32, kLogo},
        {463, 16, 16, kLogo},
        {613, 22, 22, kLogo},
        {616, 16, 16, kLogo},
        {694, 49, 49, kLogo},
        // Hover-menu arrows and the panes' title icons.
        {495, 20, 24, kMenuArrow},
        {496, 20, 24, kMenuArrow},
        {527, 16, 16, kPaneTitle},
        {528, 16, 16, kPaneTitle},
        {529, 16, 16, kPaneTitle},
        {530, 16, 16, kPaneTitle},
        {531, 16, 16, kPaneTitle},
        {532, 16, 16, kPaneTitle},
        {533, 16, 16, kPaneTitle},
        // The phone-control pane's buttons, their disabled and pressed-state looks.
        {506, 32, 33, kDialerButton},
        {502, 32, 33, kDialerButton},
        {507, 49, 30, kDialerButton},
        {510, 49, 30, kDialerButton},
        {500, 49, 30, kDialerButton},
        {501, 49, 30, kDialerButton},
        {505, 34, 32, kDialerButton},
        {513, 14, 14, kDialerButton},
        {592, 32, 33, kDialerDisabled},
        {591, 32, 33, kDialerDisabled},
        {587, 49, 30, kDialerDisabled},
        {590, 49, 30, kDialerDisabled},
        {583, 49, 30, kDialerDisabled},
        {584, 49, 30, kDialerDisabled},
        {593, 34, 32, kDialerDisabled},
        {599, 49, 30, kDialerPressed},
        {596, 49, 30, kDialerPressed},
        {606, 49, 30, kDialerPressed},
        {515, 14, 14, kDialerPressed},
        // The call slots and the voice-mail indicator.
        {594, 26, 22, kSlot},
        {600, 26, 22, kSlot},
        {687, 26, 22, kSlot},
        {512, 24, 20, kSlot},
        // The contacts search, the messenger's send button.
        {525, 49, 32, kPaneButton},
        {526, 53, 28, kPaneButton},
        {670, 53, 28, kPaneButton},
        // The history filters and their pressed state.
        {534, 16, 16, kHistoryFilter},
        {535, 16, 16, kHistoryFilter},
        {536, 16, 16, kHistoryFilter},
        {537, 16, 16, kHistoryFilter},
        {601, 16, 16, kHistoryFilter},
        {602, 16, 16, kHistoryFilter},
        {603, 16, 16, kHistoryFilter},
        {604, 16, 16, kHistoryFilter},
        // The lists' icons.
        {565, 16, 16, kListIcon},
        {566, 16, 16, kListIcon},
        {567, 16, 16, kListIcon},
        {571, 16, 16, kListIcon},
        {572, 16, 16, kListIcon},
        {637, 16, 16, kListIcon},
        {638, 16, 16, kListIcon},
        {639, 16, 16, kListIcon},
        {685, 16, 16, kListIcon},
        {695, 16, 16, kListIcon},
        {696, 16, 16, kListIcon},
        {697, 16, 16, kListIcon},
        // The presence statuses and the taskbar's strip of three.
        {560, 16, 16, kPresence},
        {561, 16, 16, kPresence},
        {573, 16, 16, kPresence},
        {644, 16, 16, kPresence},
        {645, 16, 16, kPresence},
        {646, 16, 16, kPresence},
        {647, 16, 16, kPresence},
        {648, 16, 16, kPresence},
        {615, 48, 16, kStrip},
        // Scroll-bar arrows; collapse box, grip and bullet.
        {542, 12, 8, kScrollArrow},
        {543, 12, 8, kScrollArrow},
        {544, 8, 12, kScrollArrow},
        {545, 8, 12, kScrollArrow},
        {641, 7, 8, kMark},
        {642, 11, 12, kMark},
        {689, 7, 6, kMark},
        {691, 8, 8, kMark},
        // The default pictures of contacts and cards; the dial pad.
        {540, 32, 32, kDefaultPicture},
        {643, 16, 16, kDefaultPicture},
        {538, 144, 159, kDialPad},
    };
    // Caption buttons: close, maximize, minimize, tray, restore; normal, hot, pressed.
    for (int id : {546, 547, 548, 549, 550, 551, 552, 553, 554, 555, 556, 557, 568, 569, 570}) {
        rows.push_back({id, 20, 20, kCaption});
    }
    // The hover menu's pictures, four per pane.
    for (int id = 489; id <= 494; ++id) {
        rows.push_back({id, 46, 46, kPaneItem});
    }
    for (int id : {516, 517, 518, 519, 520, 521, 522, 523}) {
        rows.push_back({id, 46, 46, kPaneItem});
    }
    for (int id = 671; id <= 684; ++id) {
        rows.push_back({id, 46, 46, kPaneItem});
    }
    // The card frames of both styles: they cover the whole card.
    for (int id = 617; id <= 634; ++id) {
        rows.push_back({id, 146, 106, kCardFrame});
    }
    for (int id = 649; id <= 666; ++id) {
        rows.push_back({id, 146, 106, kCardFrame});
    }
    return rows;
}

// Pixels that show at all on the window behind them.
int VisiblePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 20 ? 1 : 0;
        }
    }
    return count;
}

// Pixels whose colour differs by more than a faint shade (or whose coverage differs).
int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return a.width() * a.height();
    }
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                          std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
            count += d > 48 ? 1 : 0;
        }
    }
    return count;
}

// Pixels covered in one picture and not in the other: the outlines, whatever the colours.
int DifferentCoverage(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            count += (qAlpha(a.pixel(x, y)) > 127) != (qAlpha(b.pixel(x, y)) > 127) ? 1 : 0;
        }
    }
    return count;
}

// A machine without the icon font.
class NoSymbolFont final : public SymbolFont {
public:
    bool Available() const override { return false; }
};

QImage Plain(int id, qreal ratio = 1, const SymbolFont& font = SymbolFont::Installed()) {
    return Resources::Image(id, ratio, font).convertToFormat(QImage::Format_ARGB32);
}

// Each test runs once with the icon font and once as on a machine without it.
class PicturesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!GetParam()) {
            ASSERT_TRUE(SymbolFont::Installed().Available())
                << "the icon font (fonts-material-design-icons-iconfont) is not installed";
        }
    }
    // The font source the pictures are drawn with.
    const SymbolFont& Font() const {
        return GetParam() ? static_cast<const SymbolFont&>(missing_) : SymbolFont::Installed();
    }
    QImage Plain(int id, qreal ratio = 1) const { return ::Plain(id, ratio, Font()); }

private:
    NoSymbolFont missing_;
};

TEST_P(PicturesTest, EveryPictureIsDrawnAtItsSizeAndShowsSomething) {
    for (const Picture& row : WindowPictures()) {
        SCOPED_TRACE(row.id);
        const QImage image = Plain(row.id);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(row.width, row.height));
        EXPECT_EQ(image.devicePixelRatio(), 1.0);
        // Marks are tiny; anything else covers a good part of its tile.
        const int least = row.group == kMark || row.group == kScrollArrow ? 4
                          : row.group == kCardFrame                       ? 600
                                                    : row.width * row.height / 16;
        EXPECT_GE(VisiblePixels(image), least);
    }
}

TEST_P(PicturesTest, PicturesOfOneGroupDifferFromEachOther) {
    std::map<Group, std::vector<int>> groups;
    for (const Picture& row : WindowPictures()) {
        groups[row.group].push_back(row.id);
    }
    for (const auto& [group, ids] : groups) {
        for (size_t i = 0; i < ids.size(); ++i) {
            for (size_t j = i + 1; j < ids.size(); ++j) {
                const QImage a = Plain(ids[i]);
                const QImage b = Plain(ids[j]);
                if (a.size() != b.size()) {
                    continue;
                }
                SCOPED_TRACE(std::to_string(ids[i]) + " and " + std::to_string(ids[j]));
                // A dialer button has a symbol and a colour of its own: far apart.
                const int least = group == kDialerButton ? a.width() * a.height() / 10 : 4;
                EXPECT_GE(DifferentPixels(a, b), least);
            }
        }
    }
}

TEST_P(PicturesTest, PresenceStatusesDifferInShapeNotOnlyInColour) {
    const int statuses[] = {560, 561, 573, 644, 645, 646, 647, 648};
    for (size_t i = 0; i < std::size(statuses); ++i) {
        for (size_t j = i + 1; j < std::size(statuses); ++j) {
            SCOPED_TRACE(std::to_string(statuses[i]) + " and " + std::to_string(statuses[j]));
            EXPECT_GE(DifferentCoverage(Plain(statuses[i]), Plain(statuses[j])), 8);
        }
    }
}

TEST_P(PicturesTest, AHighDensityScreenGetsTwiceThePixelsDrawnAnew) {
    for (const Picture& row : WindowPictures()) {
        SCOPED_TRACE(row.id);
        const QImage sharp = Resources::Image(row.id, 2, Font());
        ASSERT_FALSE(sharp.isNull());
        EXPECT_EQ(sharp.size(), QSize(2 * row.width, 2 * row.height));
        EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
        EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(row.width, row.height));
    }
    // Curves and letters are drawn at the finer grid, not the ordinary picture magnified.
    for (int id : {128, 506, 538, 561, 617}) {
        SCOPED_TRACE(id);
        const QImage sharp = Plain(id, 2);
        const QImage magnified =
            Plain(id).scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        EXPECT_GT(DifferentPixels(sharp, magnified), sharp.width() * sharp.height() / 100);
    }
    const QImage odd = Resources::Image(506, 1.5, Font());
    EXPECT_EQ(odd.size(), QSize(48, 50));
    EXPECT_EQ(odd.devicePixelRatio(), 1.5);
}

INSTANTIATE_TEST_SUITE_P(IconFont, PicturesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithoutTheFont" : "WithTheFont";
                         });

TEST(SymbolFontTest, TheInstalledFontHoldsEverySymbolThePicturesUse) {
    ASSERT_TRUE(SymbolFont::Installed().Available());
    const QFontMetricsF metrics(SymbolFont::At(24));
    for (const art::Recipe& recipe : art::Recipes()) {
        if (recipe.symbol != 0) {
            SCOPED_TRACE(recipe.id);
            EXPECT_TRUE(metrics.inFontUcs4(recipe.symbol));
        }
    }
}

TEST(SymbolFontTest, WithoutTheFontSymbolsGiveWayToLabels) {
    // A picture with a symbol looks different when it has to make do with its label, and no
    // recipe that carries a symbol lacks the label to stand in for it.
    for (const art::Recipe& recipe : art::Recipes()) {
        if (recipe.symbol == 0) {
            continue;
        }
        SCOPED_TRACE(recipe.id);
        if (recipe.kind != art::Kind::Presence) {
            EXPECT_STRNE(recipe.label, "");
        }
        const QImage withFont = Plain(recipe.id);
        const QImage without = Plain(recipe.id, 1, NoSymbolFont());
        EXPECT_GT(DifferentPixels(withFont, without), 0);
    }
}

TEST(ResourcesTest, PicturesAreDrawnOncePerIdAndRatio) {
    const QImage first = Resources::Image(506);
    EXPECT_EQ(Resources::Image(506).cacheKey(), first.cacheKey()) << "drawn again";
    EXPECT_NE(Resources::Image(506, 2).cacheKey(), first.cacheKey());
    EXPECT_EQ(Resources::Image(506, 2).cacheKey(), Resources::Image(506, 2).cacheKey());
    EXPECT_TRUE(Resources::Image(4242).isNull());
    EXPECT_TRUE(Resources::Image(4242, 2).isNull());
}

TEST(ResourcesTest, TheProgramIconComesInEverySizeADesktopAsksFor) {
    const QIcon icon = Resources::Icon(128);
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(sizes.contains(QSize(side, side)));
        // The whole rounded logo at every size, the small ones too: its four corners are clear
        // and its middle is not.
        const QImage picture = icon.pixmap(QSize(side, side)).toImage();
        ASSERT_EQ(QSize(side, side), picture.size());
        for (QPoint corner :
             {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)}) {
            EXPECT_LT(qAlpha(picture.pixel(corner)), 128) << corner.x() << "," << corner.y();
        }
        EXPECT_EQ(255, qAlpha(picture.pixel(side / 2, side - 2)));
    }
    EXPECT_TRUE(Resources::Icon(4242).isNull());
}

TEST(ResourcesTest, CardFramesWearTheirColourAndLeaveTheCardOpen) {
    for (int style = 0; style < 2; ++style) {
        for (int index = 0; index < art::kCardColourCount; ++index) {
            SCOPED_TRACE(std::to_string(style) + "/" + std::to_string(index));
            const int id = art::CardFrameId(style, index);
            ASSERT_NE(id, 0);
            const QImage frame = Plain(id);
            ASSERT_EQ(frame.size(), art::kCardSize);
            // The header band is the colour's dark tone in its middle; the body stays clear for
            // the card's own background.
            EXPECT_EQ(frame.pixel(73, 17), art::CardColourAt(index).dark | 0xFF000000u);
            EXPECT_EQ(qAlpha(frame.pixel(73, 60)), 0);
        }
    }
    EXPECT_EQ(art::CardFrameId(2, 0), 0);
    EXPECT_EQ(art::CardFrameId(0, 18), 0);
}

}  // namespace
