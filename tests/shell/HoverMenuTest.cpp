#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QToolTip>
#include <memory>
#include <vector>

#include "frame/CHalyxMenu.h"
#include "paneids/PaneKind.h"
#include "platform/StringTable.h"
#include "profile/WinLayout.h"
#include "resources/Resources.h"

namespace {

void Click(QWidget* w, QPoint pos) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
}

// The strip over a parent window, with the panes the layout has open; the frame's answers are
// recorded and applied to the layout as the frame would.
class HoverMenu : public ::testing::Test {
protected:
    void SetUp() override {
        layout.SetDefaults();
        parent.resize(1200, 300);
        menu = new CHalyxMenu(&parent);
        menu->SetLayoutSource([this] { return &layout; });
        menu->SetShowPane([this](int kind, bool open) {
            asked.emplace_back(kind, open);
            layout.SetPaneOn(kind, open ? 1 : 0);
            menu->SetItemOn(kind, open);
        });
        parent.show();
    }

    QPoint CentreOf(int item) const { return menu->Item(item).rect.center(); }

    WinLayout layout;
    QWidget parent;
    CHalyxMenu* menu = nullptr;
    std::vector<std::pair<int, bool>> asked;
};

TEST_F(HoverMenu, ItemsShowTheLayoutAndRollUpIntoView) {
    layout.SetPaneOn(kPaneHistory, 1);
    ASSERT_TRUE(menu->ShowAt(QRect(0, 100, 1000, CHalyxMenu::kHeight)));
    EXPECT_FALSE(menu->IsScrollMode());
    EXPECT_EQ(menu->Item(kPanePhone).IsOn(), 1);
    EXPECT_EQ(menu->Item(kPaneHistory).IsOn(), 1);
    EXPECT_EQ(menu->Item(kPaneSendIm).IsOn(), 0);
    EXPECT_EQ(menu->Item(CHalyxMenu::kSmsItem).visible, 0);
    // Seven pictures of 46 pixels, 20 apart, centred.
    EXPECT_EQ(menu->RowWidth(), 7 * 66);
    EXPECT_EQ(menu->Item(kPaneSpeedDial).rect, QRect((1000 - 7 * 66) / 2, 5, 46, 46));

    EXPECT_FALSE(menu->IsRolledUp());
    for (int tick = 0; tick < 20 && !menu->IsRolledUp(); ++tick) {
        menu->OnTimer(CHalyxMenu::kTimerRollUp);
    }
    EXPECT_TRUE(menu->IsRolledUp());
}

TEST_F(HoverMenu, PressAndReleaseOpenAndCloseWithinFourPanes) {
    layout.SetPaneOn(kPaneHistory, 1);
    layout.SetPaneOn(kPaneVoicemail, 1);
    layout.SetPaneOn(kPaneSpeedDial, 1);
    menu->ShowAt(QRect(0, 100, 1000, CHalyxMenu::kHeight));

    // Four open: another pane cannot be opened, and the strip says why...
    Click(menu, CentreOf(kPaneSendIm));
    EXPECT_EQ(menu->Item(kPaneSendIm).IsOn(), 0);
    EXPECT_TRUE(QToolTip::isVisible()) << "the refusal said nothing";
    EXPECT_EQ(QToolTip::text().toStdString(),
              "At most four panes can be open. Close one to open Send IM.");
    QToolTip::hideText();
    // ...but the directory may replace the open speed dial, and speed dial goes off at once.
    Click(menu, CentreOf(kPaneLdap));
    EXPECT_EQ(menu->Item(kPaneSpeedDial).IsOn(), 0);
    EXPECT_EQ(menu->Item(kPaneLdap).IsOn(), 1);
    // An open pane can always be closed.
    Click(menu, CentreOf(kPaneHistory));
    EXPECT_EQ(menu->Item(kPaneHistory).IsOn(), 0);
    // A press that ends outside the item changes nothing.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(CentreOf(kPaneSendIm)),
                      menu->mapToGlobal(QPointF(CentreOf(kPaneSendIm))), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), menu->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &release);

    const std::vector<std::pair<int, bool>> expected{{kPaneLdap, true}, {kPaneHistory, false}};
    EXPECT_EQ(asked, expected);
}

// Each label is drawn whole under its picture, and neighbouring labels keep apart, in every
// language of the console.
TEST_F(HoverMenu, LabelsStayWholeAndApartInEveryLanguage) {
    for (const uint16_t language : {strings::kEnglish, strings::kFrench, strings::kSpanish}) {
        SCOPED_TRACE(language);
        strings::SetUiLanguage(language);
        for (const int width : {1000, 1240}) {
            SCOPED_TRACE(width);
            ASSERT_TRUE(menu->ShowAt(QRect(0, 100, width, CHalyxMenu::kHeight)));
            ASSERT_FALSE(menu->IsScrollMode());
            QRect previous;
            for (int kind = 0; kind < CHalyxMenu::kItemCount; ++kind) {
                const HoverMenuItem& item = menu->Item(kind);
                if (item.visible == 0) {
                    continue;
                }
                SCOPED_TRACE(Resources::String(item.labelId).toStdString());
                const QRect label = menu->LabelRect(kind);
                EXPECT_GE(label.width(),
                          menu->LabelMetrics().horizontalAdvance(Resources::String(item.labelId)));
                EXPECT_GE(label.left(), 0);
                EXPECT_LE(label.right(), menu->width() - 1);
                // Under its own picture.
                EXPECT_LE(label.left(), item.rect.center().x());
                EXPECT_GE(label.right(), item.rect.center().x());
                if (!previous.isNull()) {
                    EXPECT_GE(label.left() - previous.right(), 8) << "touches the label before";
                }
                previous = label;
            }
        }
    }
    strings::SetUiLanguage(strings::kEnglish);
}

TEST_F(HoverMenu, NarrowStripScrollsWithinItsItems) {
    menu->ShowAt(QRect(0, 100, 300, CHalyxMenu::kHeight));
    ASSERT_TRUE(menu->IsScrollMode());
    EXPECT_EQ(menu->Item(CHalyxMenu::kLeftArrow).visible, 1);
    const int visible = menu->VisibleCount();
    ASSERT_GT(visible, 0);
    ASSERT_LT(visible, 7);
    EXPECT_EQ(menu->Item(kPaneSpeedDial).visible, 1);

    // The left arrow does nothing at the start.
    Click(menu, CentreOf(CHalyxMenu::kLeftArrow));
    EXPECT_EQ(menu->ScrollOffset(), 0);
    // Three pictures fit between the arrows. The right arrow scrolls until the last item
    // shows (the hidden SMS item takes no place), and no further.
    EXPECT_EQ(visible, 3);
    for (int i = 0; i < 12; ++i) {
        Click(menu, CentreOf(CHalyxMenu::kRightArrow));
    }
    EXPECT_EQ(menu->Item(kPanePhone).visible, 1);
    EXPECT_EQ(menu->ScrollOffset(), 4);
    EXPECT_EQ(menu->Item(kPaneSpeedDial).visible, 0);
    Click(menu, CentreOf(CHalyxMenu::kLeftArrow));
    EXPECT_EQ(menu->ScrollOffset(), 3);
    EXPECT_TRUE(asked.empty());
}

}  // namespace
