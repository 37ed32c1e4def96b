// The picture button at the keyboard: a tab stop while it can act, a visible focus mark on its
// owner-drawn face, pressed by Space or Enter, and the keys it does not use left to its owner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <vector>

#include "controls/CHalyxButton.h"
#include "support/qt/QtTestApp.h"

namespace {

constexpr int kDialPadPicture = 505;  // 34 x 32

// The owner of a button, taking the keys the button leaves to it.
class EscapeCatchingOwner : public QWidget {
public:
    EscapeCatchingOwner() { setFocusPolicy(Qt::ClickFocus); }
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

TEST(CHalyxButton, ATabStopIsReachedWhileEnabledMarksItsFocusAndSpaceOrEnterPressIt) {
    EscapeCatchingOwner owner;
    CHalyxButton button(&owner);
    ASSERT_TRUE(button.LoadImage(kDialPadPicture));
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus) << "no tab stop unless made one";
    button.SetTabStop(true);
    EXPECT_EQ(button.focusPolicy(), Qt::TabFocus) << "Tab, never a click, gives it the focus";
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return QApplication::activeWindow() == &owner; }));

    const QPoint edge(0, button.height() / 2);
    const QRgb mark = button.FocusMarkColour().rgb();
    owner.setFocus();
    ASSERT_FALSE(button.hasFocus());
    EXPECT_NE(button.grab().toImage().pixel(edge), mark);
    button.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button.hasFocus());
    EXPECT_EQ(button.grab().toImage().pixel(edge), mark) << "the owner-drawn face shows the focus";

    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(&button, key);
    }
    EXPECT_EQ(clicks.count(), 3);
    QTest::keyClick(&button, Qt::Key_Escape);
    EXPECT_EQ(owner.keys, std::vector<int>{Qt::Key_Escape}) << "Escape means what the owner says";

    // Greyed, it is no tab stop, and the keys go on to its owner.
    button.SetDisabled(true);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(owner.hasFocus());
    button.SetDisabled(false);
    EXPECT_EQ(button.focusPolicy(), Qt::TabFocus);
}

}  // namespace
