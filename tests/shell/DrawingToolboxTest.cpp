/*
 * Tests the shell's drawing helpers on plain images: duration text, slide paths built from easing
 * curves, stepped blit animations, two off-screen painters that copy back when they go out of
 * scope, a registry of window classes, fonts sized by cell height, and the frame's top band. The
 * animations present frames through a recorder that copies each frame and counts waits without
 * sleeping. Each test builds its own images and checks pixels or counts, so no test depends on
 * another's state.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <vector>

#include "controls/AnimatedBlit.h"
#include "controls/CHalyxBufferDC.h"
#include "controls/CMemDC.h"
#include "controls/FormatDuration.h"
#include "controls/SlideAnimation.h"
#include "controls/WindowUtilities.h"

namespace {

// Below 86400 seconds the text is h:mm:ss, and from 86400 on it is days. The rows pin the second
// at which "2 days" starts, 2*86400-1, one second before two full days.
TEST(FormatDuration, ClockTextBelowADayAndDaysFromThen) {
    struct Row {
        int seconds;
        const char* text;
    };
    const Row rows[] = {
        {0, "0:00:00"},
        {59, "0:00:59"},
        {61, "0:01:01"},
        {3600, "1:00:00"},
        {86399, "23:59:59"},
        {86400, "1 days"},
        {2 * 86400 - 2, "1 days"},
        {2 * 86400 - 1, "2 days"},
        {10 * 86400, "10 days"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(row.text, FormatDuration(row.seconds));
    }
}

class EveryCurve : public ::testing::TestWithParam<int> {};

// Every curve kind, for four pairs of ends including a one-pixel diagonal, must give a path from
// the start to exactly the end. The step argument of 10 still leaves 25 steps. Equal ends give an
// empty path even when the queue started with a point in it.
TEST_P(EveryCurve, PathStartsAtTheStartEndsExactlyAtTheEndInAtMost26Points) {
    const int kind = GetParam();
    const QPoint ends[][2] = {
        {{0, 0}, {100, 0}}, {{10, 300}, {-250, 7}}, {{0, 0}, {1, 1}}, {{500, 40}, {499, 640}}};
    for (const auto& pair : ends) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << kind << " to " << pair[1].x() << "," << pair[1].y());
        SlideAnimation animation;
        PointQueue path{{-1, -1}};  // emptied first
        BuildSlidePath(animation, kind, pair[0], pair[1], 10, path);
        ASSERT_FALSE(path.empty());
        EXPECT_LE(path.size(), 26u);
        EXPECT_EQ(pair[0], path.front());
        EXPECT_EQ(pair[1], path.back());
        EXPECT_EQ(25, animation.steps);
    }
    SlideAnimation animation;
    PointQueue path{{3, 3}};
    BuildSlidePath(animation, kind, {20, 20}, {20, 20}, 25, path);
    EXPECT_TRUE(path.empty());
}

INSTANTIATE_TEST_SUITE_P(TenCurves, EveryCurve, ::testing::Range(0, 10));

// With 25 steps over 100 pixels the path has 26 points, the start and one per step. The first and
// last steps are shorter than the step in the middle.
TEST(SlideAnimation, EaseInOutMovesSlowlyAtBothEnds) {
    SlideAnimation animation;
    PointQueue path;
    BuildSlidePath(animation, SlideAnimation::kQuadInOut, {0, 0}, {100, 0}, 25, path);
    ASSERT_EQ(26u, path.size());
    EXPECT_EQ(QPoint(100, 0), path.back());
    const int firstStep = path[1].x() - path[0].x();
    const int middleStep = path[13].x() - path[12].x();
    const int lastStep = path[25].x() - path[24].x();
    EXPECT_LT(firstStep, middleStep);
    EXPECT_LT(lastStep, middleStep);
}

// Ease gets t, a start of 0, a duration of 25 and a change of 100. Linear at t 5 gives 100*5/25 =
// 20, and quad-in gives 100*(0.2)^2 = 4. Cubic-in's 0.8 comes out as 0. Kind 10 is no curve and
// gives 0.
TEST(SlideAnimation, CurveValuesAtTheirEnds) {
    struct Row {
        int kind;
        float t;
        int value;
    };
    const Row rows[] = {
        {SlideAnimation::kLinear, 5, 20},    {SlideAnimation::kQuadIn, 5, 4},
        {SlideAnimation::kQuadOut, 0, 0},    {SlideAnimation::kCubicIn, 5, 0},
        {SlideAnimation::kExpoIn, 0, 0},     {SlideAnimation::kExpoOut, 25, 100},
        {SlideAnimation::kQuartIn, 25, 100}, {10, 5, 0},  // no curve
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        SlideAnimation animation;
        animation.kind = row.kind;
        EXPECT_EQ(row.value, animation.Ease(row.t, 0, 25, 100));
    }
}

// Kind 42 is no curve, yet the path still stops at 26 points or fewer.
TEST(SlideAnimation, AKindThatIsNoCurveStillEnds) {
    SlideAnimation animation;
    PointQueue path;
    BuildSlidePath(animation, 42, {5, 5}, {100, 0}, 25, path);
    EXPECT_LE(path.size(), 26u);
}

// Records every frame an animation presents, and never waits.
struct FrameRecorder {
    explicit FrameRecorder(QImage& image) : image(image) {}
    // The first callback copies the destination at each presented frame. The second counts each
    // wait instead of sleeping until the given time.
    BlitFrames Frames() {
        return {[this] { frames.push_back(image.copy()); },
                [this](std::chrono::steady_clock::time_point) { ++pauses; }};
    }
    QImage& image;
    std::vector<QImage> frames;
    int pauses = 0;
};

QImage Filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The last frame's alpha is 95 for strength 100 over 20 steps and 229 for 255 over 10. White over
// black then gives a red of (255*alpha)>>8, for example 255*95>>8 = 94. A run of n steps shows n-1
// frames, so one step shows none, and its -1 skips the colour check.
TEST(AnimatedBlit, CrossFadeStopsShortOfTheFullStrength) {
    struct Row {
        int strength;
        int steps;
        int lastAlpha;
    };
    const Row rows[] = {{100, 20, 95}, {255, 10, 229}, {255, 1, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.strength << "/" << row.steps);
        QImage destination = Filled({40, 30}, Qt::black);
        const QImage source = Filled({20, 10}, Qt::white);
        FrameRecorder recorder(destination);
        AnimatedBlit(QRect(10, 10, 20, 10), destination, source, kCrossFade, row.steps, 200,
                     recorder.Frames(), row.strength);
        ASSERT_EQ(static_cast<size_t>(row.steps - 1), recorder.frames.size());
        if (row.lastAlpha >= 0) {
            const QColor blended = recorder.frames.back().pixelColor(15, 15);
            EXPECT_EQ((255 * row.lastAlpha) >> 8, blended.red());
            EXPECT_EQ(blended.red(), blended.blue());
            // Outside the rectangle nothing changes.
            EXPECT_EQ(QColor(Qt::black), recorder.frames.back().pixelColor(5, 5));
        }
    }
}

// Zero steps and effect 7 each show no frame, and each shown frame comes with one pause.
TEST(AnimatedBlit, EachEffectShowsOneFramePerStep) {
    struct Row {
        int effect;
        int steps;
        size_t frames;
    };
    // Height 20 in 4 steps: the rolls show 0, 6, 12 and 18 rows, never all 20.
    const Row rows[] = {
        {kRollDown, 4, 4}, {kRollUp, 4, 4}, {kGrow, 4, 4}, {kRollDown, 0, 0}, {7, 4, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.effect);
        QImage destination = Filled({30, 30}, Qt::black);
        const QImage source = Filled({10, 20}, Qt::red);
        FrameRecorder recorder(destination);
        AnimatedBlit(QRect(5, 5, 10, 20), destination, source, row.effect, row.steps, 100,
                     recorder.Frames());
        EXPECT_EQ(row.frames, recorder.frames.size());
        EXPECT_EQ(static_cast<int>(row.frames), recorder.pauses);
    }
}

// The rectangle covers rows 30 to 49. The second frame shows 6 rows, so rows 44 to 49 are red and
// rows from 43 up stay black.
TEST(AnimatedBlit, RollUpRisesFromTheRectanglesOwnBottom) {
    QImage destination = Filled({30, 60}, Qt::black);
    const QImage source = Filled({10, 20}, Qt::red);
    FrameRecorder recorder(destination);
    AnimatedBlit(QRect(5, 30, 10, 20), destination, source, kRollUp, 4, 0, recorder.Frames());
    ASSERT_EQ(4u, recorder.frames.size());
    const QImage& second = recorder.frames[1];  // 6 rows shown
    EXPECT_EQ(QColor(Qt::red), second.pixelColor(8, 49));
    EXPECT_EQ(QColor(Qt::red), second.pixelColor(8, 44));
    EXPECT_EQ(QColor(Qt::black), second.pixelColor(8, 43));
    EXPECT_EQ(QColor(Qt::black), second.pixelColor(8, 20));
}

// Painting into the memory painter leaves the target untouched until the painter goes out of
// scope. One built with false as its third argument copies nothing back, so 2,2 stays white.
TEST(OffScreenPainting, MemDcCopiesItsPictureBackInOnePiece) {
    QImage screen = Filled({50, 50}, Qt::white);
    {
        QPainter target(&screen);
        {
            HUD::CMemDC memory(target, QRect(10, 10, 20, 20));
            ASSERT_TRUE(memory.IsOffScreen());
            memory.Painter().fillRect(QRect(10, 10, 20, 20), Qt::blue);
            // Nothing reaches the target before the end.
            EXPECT_EQ(QColor(Qt::white), screen.pixelColor(15, 15));
        }
        {
            HUD::CMemDC dropped(target, QRect(0, 0, 5, 5), false);
            dropped.Painter().fillRect(QRect(0, 0, 5, 5), Qt::green);
        }
    }
    EXPECT_EQ(QColor(Qt::blue), screen.pixelColor(15, 15));
    EXPECT_EQ(QColor(Qt::white), screen.pixelColor(35, 35));
    EXPECT_EQ(QColor(Qt::white), screen.pixelColor(2, 2));
}

// The buffer copies back only its 10 by 10 rectangle, though the fill covered 40 by 40. The
// detached animation painter copies nothing.
TEST(OffScreenPainting, BufferCopiesItsRectangleUnlessDetached) {
    QImage screen = Filled({40, 40}, Qt::white);
    {
        QPainter target(&screen);
        {
            HUD::CHalyxBufferDC buffer(&target, QRect(10, 10, 10, 10));
            buffer.Painter().fillRect(QRect(0, 0, 40, 40), Qt::red);
        }
        {
            HUD::CHalyxAnimationDC detached(&target, QRect(0, 0, 5, 5));
            detached.Painter().fillRect(QRect(0, 0, 5, 5), Qt::green);
            detached.Detach();
        }
    }
    EXPECT_EQ(QColor(Qt::red), screen.pixelColor(12, 12));
    EXPECT_EQ(QColor(Qt::white), screen.pixelColor(25, 25));  // outside the rectangle
    EXPECT_EQ(QColor(Qt::white), screen.pixelColor(2, 2));
}

// Registering the same name again returns that name but keeps the first style, 8, and the first
// cursor. An unknown name is not found, and a null window has an empty client rectangle.
TEST(WindowUtilities, TheFirstRegistrationOfAClassDecides) {
    const std::string name = RegisterWndClass("WVXTestClass", 8, Qt::PointingHandCursor, Qt::red);
    EXPECT_EQ("WVXTestClass", name);
    EXPECT_EQ(name, RegisterWndClass("WVXTestClass", 3, Qt::ArrowCursor, Qt::blue));
    WndClassInfo info;
    ASSERT_TRUE(FindWndClass(name, info));
    EXPECT_EQ(8u, info.style);
    EXPECT_EQ(Qt::PointingHandCursor, info.cursor);
    EXPECT_FALSE(FindWndClass("WVXNeverRegistered", info));
    EXPECT_TRUE(GetClientRectOrEmpty(nullptr).isEmpty());
}

// For each cell and weight, the font's line height fits the cell and one more pixel of size would
// overflow it. So the chosen size is the largest that fits.
TEST(WindowUtilities, AFontAskedByItsCellFillsTheCellAndNoMore) {
    for (const int cell : {11, 14, 15, 17, 21}) {
        for (const int weight : {400, 700}) {
            SCOPED_TRACE(testing::Message() << "cell " << cell << ", weight " << weight);
            QFont font = FontOfCellHeight(QStringLiteral("Liberation Sans"), cell, weight);
            EXPECT_LE(QFontMetrics(font).height(), cell);
            EXPECT_LT(font.pixelSize(), cell);  // the letters are smaller than the cell
            font.setPixelSize(font.pixelSize() + 1);
            EXPECT_GT(QFontMetrics(font).height(), cell);
        }
    }
}

// The image's top row lies 37 pixels above the band's rectangle, yet it is expected in the caption
// colour. So the band paints above the rectangle it is given, while row 57 shows the frame's
// colour.
TEST(WindowUtilities, FrameTopBandFollowsTheFramesActivity) {
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active);
        QImage window = Filled({60, 60}, Qt::white);
        QPainter painter(&window);
        // The window's top lies 37 pixels into the image, where the frame's client area starts.
        painter.translate(0, 37);
        PaintFrameTopBand(painter, QRect(0, 0, 60, 23), active);
        painter.end();
        // Below the band: the frame's own colour.
        EXPECT_EQ(kFrameColour, window.pixelColor(30, 37 + 20));
        // The band's top: the caption's colour of an active or inactive frame.
        const QColor top = window.pixelColor(30, 0);
        const QColor expected = active ? kFrameActiveTop : kFrameInactiveTop;
        EXPECT_NEAR(expected.red(), top.red(), 3);
        EXPECT_NEAR(expected.blue(), top.blue(), 3);
    }
}

}  // namespace
