#include <gtest/gtest.h>

#include <QPalette>
#include <QWidget>

#include "controls/CDimWnd.h"

namespace {

const QColor kFrameFill(200, 120, 40);

class DimWnd : public ::testing::Test {
protected:
    void SetUp() override {
        frame.resize(400, 300);
        frame.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, kFrameFill);
        frame.setPalette(palette);
        frame.show();
        dim = new CDimWnd(&frame);
    }

    // Plays the fade from its timer to its end; the ticks that showed a frame.
    int PlayFade() {
        int frames = 0;
        for (int tick = 0; tick < 100 && dim->Timers().IsRunning(CDimWnd::kTimerFade); ++tick) {
            const QImage before = dim->Picture();
            dim->OnTimer(CDimWnd::kTimerFade);
            if (!dim->IsPainted()) {
                EXPECT_NE(before, dim->Picture()) << tick;
                ++frames;
            }
        }
        return frames;
    }

    QWidget frame;
    CDimWnd* dim = nullptr;  // child of the frame
};

// The last fade frame's alpha (95 of 256) over a flat colour.
int Darkened(int channel) {
    return channel * (255 - 95) >> 8;
}

}  // namespace

TEST_F(DimWnd, FadesTheFrameTowardsBlackOnceAndDrawsTheBoxOverIt) {
    dim->SetText(QStringLiteral("Closing connections..."));
    EXPECT_EQ(dim->Show(frame), &frame);
    EXPECT_TRUE(dim->isVisible());
    EXPECT_EQ(dim->geometry(), frame.rect());
    // The fade plays from the timer, a frame every 10 ms: nothing waits for it.
    EXPECT_FALSE(dim->IsPainted());
    EXPECT_EQ(dim->Timers().Interval(CDimWnd::kTimerFade), CDimWnd::kFadeMs / CDimWnd::kFadeSteps);
    EXPECT_EQ(PlayFade(), CDimWnd::kFadeSteps - 1);
    EXPECT_TRUE(dim->IsPainted());
    EXPECT_FALSE(dim->Timers().IsRunning(CDimWnd::kTimerFade));

    const QImage& picture = dim->Picture();
    const QColor outside = picture.pixelColor(5, 5);
    EXPECT_EQ(outside, QColor(Darkened(200), Darkened(120), Darkened(40)));
    // The box: its gradient starts from the frame colour at its bottom.
    const QRect box = CDimWnd::BoxRect(picture.rect());
    EXPECT_EQ(box, QRect(100, 100, 200, 100));
    const QColor boxBottom = picture.pixelColor(box.center().x(), box.bottom());
    EXPECT_LE(std::abs(boxBottom.red() - 45), 2);
    EXPECT_LE(std::abs(boxBottom.blue() - 89), 2);
    // The rounded corner leaves the darkened picture.
    EXPECT_EQ(picture.pixelColor(box.topLeft()), outside);

    // A later paint shows the stored picture; the fade does not run again.
    const QImage shown = dim->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixelColor(5, 5), outside);
    EXPECT_FALSE(dim->Timers().IsRunning(CDimWnd::kTimerFade));
    EXPECT_EQ(dim->Picture(), picture);
}

// The frame saves right after its last text: the fade ends at once, as dark as played out.
TEST_F(DimWnd, AFadeEndedEarlyLeavesThePictureAsDarkAsAWholeFade) {
    dim->SetText(QStringLiteral("Closing connections..."));
    dim->Show(frame);
    dim->OnTimer(CDimWnd::kTimerFade);
    ASSERT_FALSE(dim->IsPainted());
    dim->EndFade();
    EXPECT_TRUE(dim->IsPainted());
    EXPECT_FALSE(dim->Timers().IsRunning(CDimWnd::kTimerFade));
    EXPECT_EQ(dim->Picture().pixelColor(5, 5), QColor(Darkened(200), Darkened(120), Darkened(40)));
}

TEST_F(DimWnd, TextChangesRedrawOnlyTheBox) {
    dim->SetText(QStringLiteral("Closing connections..."));
    // Before the first paint the redraw timer waits for it.
    dim->Timers().Set(CDimWnd::kTimerRedraw, CDimWnd::kRedrawIntervalMs);
    dim->OnTimer(CDimWnd::kTimerRedraw);
    EXPECT_TRUE(dim->Timers().IsRunning(CDimWnd::kTimerRedraw));
    dim->Show(frame);
    dim->OnTimer(CDimWnd::kTimerRedraw);
    EXPECT_TRUE(dim->Timers().IsRunning(CDimWnd::kTimerRedraw));
    PlayFade();
    const QImage before = dim->Picture();
    dim->OnTimer(CDimWnd::kTimerRedraw);
    EXPECT_FALSE(dim->Timers().IsRunning(CDimWnd::kTimerRedraw));

    dim->SetText(QStringLiteral("Saving configuration..."));
    dim->RedrawBox();
    const QImage after = dim->Picture();
    const QRect box = CDimWnd::BoxRect(after.rect());
    bool boxChanged = false;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ASSERT_TRUE(box.contains(x, y)) << x << "," << y;
                boxChanged = true;
            }
        }
    }
    EXPECT_TRUE(boxChanged);
}

TEST(DimWndBox, StaysCentredInAnyClientArea) {
    struct Row {
        QRect client;
        QRect box;
    } rows[] = {
        {QRect(0, 0, 900, 600), QRect(350, 250, 200, 100)},
        {QRect(0, 0, 201, 101), QRect(0, 0, 200, 100)},
        {QRect(0, 0, 150, 80), QRect(-25, -10, 200, 100)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.client.width());
        EXPECT_EQ(CDimWnd::BoxRect(row.client), row.box);
    }
}
