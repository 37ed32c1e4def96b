/*
 * Tests the dial pad popup: its fixed table of twelve keys plus a close mark, a key message that
 * reaches the owner only when a press and a release land on the same key, placement inside the
 * work area, a red fallback when the picture is missing, a background picture shared among live
 * pads, and a pad that stays up when the pointer leaves. TestPad fixes the work area and can drop
 * the picture. The fixture sends mouse events straight to the pad and then runs the headless loop
 * until idle, so the owner target collects every posted WM_DIALPAD_KEY character in keys before
 * the test checks it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>
#include <string>

#include "dialer/CDialPadWnd.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"

namespace {

// A pad over a fixed work area, with or without its picture.
class TestPad : public CDialPadWnd {
public:
    // With withPicture false, LoadPicture returns a null image, which sends the pad down its
    // fallback path.
    explicit TestPad(bool withPicture = true) : withPicture_(withPicture) {}
    // Placement clamps against this rectangle and not the real screen, so each test can steer the
    // clamping by setting work.
    QRect WorkAreaAt(const QPoint&) const override { return work; }

    QRect work{0, 0, 1000, 700};

protected:
    QImage LoadPicture() const override {
        return withPicture_ ? CDialPadWnd::LoadPicture() : QImage();
    }

private:
    bool withPicture_;
};

class DialPadTest : public ::testing::Test {
protected:
    void Press(CDialPadWnd& pad, QPoint at) { Mouse(pad, QEvent::MouseButtonPress, at); }
    void Release(CDialPadWnd& pad, QPoint at) { Mouse(pad, QEvent::MouseButtonRelease, at); }
    void Click(CDialPadWnd& pad, QPoint at) {
        Press(pad, at);
        Release(pad, at);
    }
    // The buttons state is the left button for a press and none for a release, as Qt reports them.
    // Running the loop after delivery lets the key message that the pad posts reach owner before
    // the caller asserts.
    void Mouse(CDialPadWnd& pad, QEvent::Type type, QPoint at) {
        QMouseEvent event(type, QPointF(at), pad.mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&pad, &event);
        loop.RunUntilIdle();
    }
    // Looks the character up in the static key table. An unknown character records a failure and
    // returns (0,0), so the test carries on and fails on its expectations.
    static QPoint KeyCentre(char character) {
        for (const DialPadKey& key : CDialPadWnd::Keys()) {
            if (key.character == character) {
                return key.rect.center();
            }
        }
        ADD_FAILURE() << "no key " << character;
        return {};
    }

    ManualClock clock;
    HeadlessLoop loop{clock};
    std::string keys;
    // Only dial pad key messages are recorded, and wParam carries the key's character. Every
    // message returns zero.
    MessageTarget owner{loop, [this](Message& m) {
                            if (m.code == WM_DIALPAD_KEY) {
                                keys.push_back(static_cast<char>(m.wParam));
                            }
                            return int64_t{0};
                        }};
};

TEST_F(DialPadTest, KeyListHoldsTwelveKeysAndTheCloseMark) {
    TestPad pad;
    const auto& list = CDialPadWnd::Keys();
    ASSERT_EQ(list.size(), 13u);
    // Keys measure 39 by 28. Index 5 is the third column of the second row: 11 + 2·43 = 97 across
    // and 14 + 32 = 46 down, so columns step by 43 and rows by 32. Index 11 sits at row four: 14 +
    // 3·32 = 110.
    EXPECT_EQ(list[0].rect, QRect(11, 14, 39, 28));
    EXPECT_EQ(list[5].rect, QRect(97, 46, 39, 28));
    EXPECT_EQ(list[11].rect, QRect(97, 110, 39, 28));
    std::string characters;
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(list[i].id, static_cast<int>(i));
        characters.push_back(list[i].character);
    }
    EXPECT_EQ(characters, "123456789*0#");
    EXPECT_EQ(list[12].id, CDialPadWnd::kCloseMarkId);
    // The close mark is an 8-by-8 square in the top-right corner. Its character is 0, so it never
    // sends a key.
    EXPECT_EQ(list[12].rect, QRect(128, 5, 8, 8));
    EXPECT_EQ(list[12].character, 0);
}

TEST_F(DialPadTest, AKeyIsSentOnlyWhenPressedAndReleasedOverIt) {
    TestPad pad;
    ASSERT_TRUE(pad.Create(nullptr, owner.Handle(), QPoint(100, 100)));
    // With its picture the pad takes the picture's size, 144 by 159.
    EXPECT_EQ(pad.size(), QSize(144, 159));

    for (char c : std::string("159*0#")) {
        Click(pad, KeyCentre(c));
    }
    EXPECT_EQ(keys, "159*0#");

    // Down on 5, up on 6.
    Press(pad, KeyCentre('5'));
    // A press on one key and a release on another send nothing.
    Release(pad, KeyCentre('6'));
    // Up on 7 without a press before.
    Release(pad, KeyCentre('7'));
    // Between the keys.
    Click(pad, QPoint(52, 20));
    EXPECT_EQ(keys, "159*0#");
    // None of these odd gestures may leave a key drawn as pressed.
    for (const DialPadKey& key : CDialPadWnd::Keys()) {
        EXPECT_EQ(key.pressed, 0) << key.id;
    }

    // (131,8) lies inside the close mark (x 128–135, y 5–12). Clicking it hides the pad and sends
    // no key.
    Click(pad, QPoint(131, 8));
    EXPECT_FALSE(pad.isVisible());
    EXPECT_EQ(keys, "159*0#");
}

TEST_F(DialPadTest, PlacementKeepsThePadInTheWorkArea) {
    struct Row {
        QPoint at;
        QRect work;
        QRect window;
    };
    // Second row: a pad at (990,690) would spill out, so it is moved back to 1000−144 = 856 and
    // 700−159 = 541. Third row: x −20 is raised to 0, and y 10 is raised to the work area's top of
    // 30.
    const Row rows[] = {
        {{100, 100}, {0, 0, 1000, 700}, {100, 100, 144, 159}},
        {{990, 690}, {0, 0, 1000, 700}, {856, 541, 144, 159}},
        {{-20, 10}, {0, 30, 1000, 700}, {0, 30, 144, 159}},
        // A work area smaller than the picture: the pad shrinks to it less 5 pixels.
        {{0, 0}, {0, 0, 100, 120}, {0, 0, 95, 115}},
    };
    for (const Row& row : rows) {
        TestPad pad;
        pad.work = row.work;
        pad.Create(nullptr, owner.Handle(), row.at);
        EXPECT_EQ(pad.geometry(), row.window);
    }
}

TEST_F(DialPadTest, WithoutItsPictureThePadIsRedAndItsKeysStillWork) {
    // No pad may be alive, so the shared background starts out null.
    ASSERT_EQ(CDialPadWnd::InstanceCount(), 0);
    TestPad pad(false);
    ASSERT_TRUE(pad.Create(nullptr, owner.Handle(), QPoint(0, 0)));
    // Without its picture the pad falls back to 60 by 100.
    EXPECT_EQ(pad.size(), QSize(60, 100));
    EXPECT_TRUE(CDialPadWnd::SharedBackground().isNull());
    const QImage seen = pad.RenderClient();
    // Both the centre and the corner are red, so the whole client area is filled.
    EXPECT_EQ(seen.pixelColor(30, 50), QColor(255, 0, 0));
    EXPECT_EQ(seen.pixelColor(0, 0), QColor(255, 0, 0));
    Click(pad, KeyCentre('1'));
    EXPECT_EQ(keys, "1");
}

TEST_F(DialPadTest, PadsShareTheirPictureUntilTheLastOneGoes) {
    auto first = std::make_unique<TestPad>();
    auto second = std::make_unique<TestPad>();
    first->Create(nullptr, owner.Handle(), QPoint(0, 0));
    const QImage shared = CDialPadWnd::SharedBackground();
    ASSERT_FALSE(shared.isNull());
    second->Create(nullptr, owner.Handle(), QPoint(300, 0));
    // An equal cacheKey shows that the second pad uses the same image data instead of loading it
    // again.
    EXPECT_EQ(CDialPadWnd::SharedBackground().cacheKey(), shared.cacheKey());

    first.reset();
    EXPECT_FALSE(CDialPadWnd::SharedBackground().isNull());
    // After the first pad is destroyed, the surviving pad still draws from the shared picture.
    EXPECT_EQ(second->RenderClient().pixelColor(20, 20), shared.pixelColor(20, 20));
    second.reset();
    // The last pad going releases the picture, while the static key table stays whole.
    EXPECT_TRUE(CDialPadWnd::SharedBackground().isNull());
    EXPECT_EQ(CDialPadWnd::Keys().size(), 13u);
}

TEST_F(DialPadTest, ThePadDoesNotHideWhenThePointerLeaves) {
    TestPad pad;
    pad.Create(nullptr, owner.Handle(), QPoint(0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&pad, &leave);
    // A timer tick after the leave event must not close the pad.
    pad.OnTimer(1);
    EXPECT_TRUE(pad.isVisible());
    EXPECT_TRUE(pad.IsAnimated());
    EXPECT_EQ(pad.Kind(), CPopupInfoWnd::kDialPad);
    EXPECT_EQ(pad.AnimationEffect(), 3);
}

}  // namespace
