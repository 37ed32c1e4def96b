// The keypad picture: its keys are drawn where the pad's hit rectangles are, with the letters
// under the digits, and a key held down looks pressed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <string>

#include "dialer/CDialPadWnd.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"
#include "resources/Resources.h"

namespace {

// Ink: the digits, letters and the close mark, darker than any key face or the panel.
bool IsInk(QRgb pixel) {
    return qAlpha(pixel) == 255 && qGray(pixel) < 140;
}

bool InsideAKey(const QPoint& at) {
    for (const DialPadKey& key : CDialPadWnd::Keys()) {
        // Smoothed edges may reach one pixel past a key's face.
        if (key.rect.adjusted(-1, -1, 1, 1).contains(at)) {
            return true;
        }
    }
    return false;
}

int InkIn(const QImage& picture, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += IsInk(picture.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

TEST(DialPadPictureTest, EveryKeyIsDrawnWhereItsHitRectangleIs) {
    const CDialPadWnd pad;
    const QImage picture = Resources::Image(CDialPadWnd::kPictureId);
    ASSERT_EQ(picture.size(), QSize(144, 159));
    int strays = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (IsInk(picture.pixel(x, y)) && !InsideAKey(QPoint(x, y))) {
                ++strays;
            }
        }
    }
    EXPECT_EQ(strays, 0) << "labels drawn outside the keys";
    const std::string withLetters = "23456789";
    for (const DialPadKey& key : CDialPadWnd::Keys()) {
        SCOPED_TRACE(key.id);
        EXPECT_GE(InkIn(picture, key.rect), key.id == CDialPadWnd::kCloseMarkId ? 6 : 12);
        if (key.id == CDialPadWnd::kCloseMarkId) {
            continue;
        }
        // The face of the key fills its rectangle: light at its corners' insides.
        EXPECT_GT(qGray(picture.pixel(key.rect.left() + 3, key.rect.top() + 3)), 200);
        EXPECT_GT(qGray(picture.pixel(key.rect.right() - 3, key.rect.bottom() - 3)), 200);
        // The letters sit in the key's lowest rows, under the digit, on 2 to 9 only; the 1,
        // without letters, has its digit in the middle.
        const QRect letters(key.rect.left(), key.rect.top() + 19, key.rect.width(), 8);
        const QRect lowest(key.rect.left(), key.rect.top() + 22, key.rect.width(), 5);
        if (withLetters.find(key.character) != std::string::npos) {
            EXPECT_GE(InkIn(picture, letters), 6) << key.character;
            EXPECT_GE(InkIn(picture, lowest), 2) << key.character;
        } else if (key.character == '1') {
            EXPECT_EQ(InkIn(picture, lowest), 0);
        }
    }
}

TEST(DialPadPictureTest, AKeyHeldDownLooksPressedUntilReleased) {
    ManualClock clock;
    HeadlessLoop loop{clock};
    MessageTarget owner{loop, [](Message&) { return int64_t{0}; }};
    CDialPadWnd pad;
    ASSERT_TRUE(pad.Create(nullptr, owner.Handle(), QPoint(100, 100)));
    // Drawn as after its hide step: without the entrance.
    pad.OnHideTimeout(0);
    const auto keyRect = [](char character) {
        for (const DialPadKey& key : CDialPadWnd::Keys()) {
            if (key.character == character) {
                return key.rect;
            }
        }
        return QRect();
    };
    const auto face = [&pad, &keyRect](char character) {
        // A flat point of the face, clear of the digit and the letters.
        const QRect rect = keyRect(character);
        return qGray(pad.grab().toImage().pixel(rect.left() + 4, rect.top() + 4));
    };
    const auto mouse = [&pad](QEvent::Type type, QPoint at) {
        QMouseEvent event(type, QPointF(at), pad.mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&pad, &event);
    };
    EXPECT_EQ(face('5'), face('6'));
    mouse(QEvent::MouseButtonPress, keyRect('5').center());
    EXPECT_LT(face('5'), face('6') - 20);
    mouse(QEvent::MouseButtonRelease, keyRect('5').center());
    loop.RunUntilIdle();
    EXPECT_EQ(face('5'), face('6'));
}

}  // namespace
