/*
 * Tests of CHalyxTrayIcon driven through RecordingArea: creation and tool tip, putting the icon
 * back, minimising the owner window, balloon limits, and how notifications are shared between the
 * owner, the menu and the default command. The fixture hands the area to the tray icon and keeps a
 * raw pointer, so it can press the icon. It also replaces the menu loop with a tracker that
 * records each menu and returns choice, so a test picks a menu command by setting choice first.
 * Every test calls Create before anything else; where Create fails, the test checks what still
 * works without an icon.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "desktop/CHalyxTrayIcon.h"
#include "desktop/NotificationArea.h"
#include "shell/TrayDoubles.h"

namespace {

// The main frame as the icon sees it.
class RecordingOwner final : public TrayIconOwner {
public:
    // Every notice carrying the icon's id reaches here first. A nonzero handles tells the tray
    // icon the owner took the notice, so no menu or command follows.
    int64_t OnTrayNotify(uint32_t, uint32_t code) override {
        notified.push_back(code);
        return handles;
    }
    // When this is non-null, a right click brings this window forward instead of opening the menu.
    QWidget* OpenDialogWindow() const override { return dialog; }
    // The order matters: by position, index 1 is Settings (32775), which the default-by-position
    // test expects. The separator sits at index 2.
    std::vector<MenuItemModel> TrayMenu() override {
        return {MenuItem(32774, "Hide"), MenuItem(32775, "Settings..."), MenuSeparator(),
                MenuItem(32773, "E&xit")};
    }
    void OnTrayCommand(int command) override { commands.push_back(command); }
    QWidget& TrayOwnerWindow() override { return window; }

    QWidget window;
    QWidget* dialog = nullptr;
    int64_t handles = 0;
    std::vector<uint32_t> notified;
    std::vector<int> commands;
};

class TrayIcon : public ::testing::Test {
protected:
    void SetUp() override {
        auto area = std::make_unique<RecordingArea>(state);
        area_ = area.get();
        tray = std::make_unique<CHalyxTrayIcon>(std::move(area));
        // Stands in for the menu loop. It returns choice as the picked command, and 0 means the
        // menu closed without a choice.
        tray->SetMenuTracker([this](const std::vector<MenuItemModel>& menu, const QPoint&) {
            shownMenus.push_back(menu);
            return choice;
        });
    }

    RecordingArea::State state;
    RecordingArea* area_ = nullptr;
    std::unique_ptr<CHalyxTrayIcon> tray;
    RecordingOwner owner;
    std::vector<std::vector<MenuItemModel>> shownMenus;
    int choice = 0;
};

TEST_F(TrayIcon, CreatePutsTheIconInWithItsToolTipCutToTheLimit) {
    const QString longTip(200, 'x');
    // 462 is the id that notices must carry (a notice with 17 is ignored below), and 32774 is the
    // default command. The 200-character tip is longer than the limit.
    ASSERT_TRUE(tray->Create(longTip, &owner, 463, 462, 32774, false));
    EXPECT_TRUE(tray->IsInTray());
    EXPECT_TRUE(state.visible);
    // The area receives kTooltipLimit - 1 characters of the tip.
    EXPECT_EQ(state.toolTip, QString(CHalyxTrayIcon::kTooltipLimit - 1, 'x'));
    tray->SetTooltipText("Halyx Console");
    EXPECT_EQ(state.toolTip, "Halyx Console");

    // Hidden, the icon keeps its tool tip to itself until it shows again.
    EXPECT_TRUE(tray->HideIcon());
    EXPECT_FALSE(state.visible);
    EXPECT_TRUE(tray->IsHidden());
    tray->SetTooltipText("changed");
    EXPECT_EQ(state.toolTip, "Halyx Console");
    // The icon keeps the new text for itself and passes it on when it shows again.
    EXPECT_EQ(tray->TooltipText(), "changed");
    // A hidden icon is not put back when the notification area returns.
    EXPECT_TRUE(tray->ReAddIcon());
    EXPECT_FALSE(state.visible);
}

TEST_F(TrayIcon, IconIsPutBackUntilTheNotificationAreaTakesItAgain) {
    ASSERT_TRUE(tray->Create("Halyx Console", &owner, 463, 462, 32774, false));
    state.available = false;
    // With no area, ReAddIcon fails and marks the add as failed. The next call, with the area
    // back, clears the mark and shows the icon again.
    EXPECT_FALSE(tray->ReAddIcon());
    EXPECT_TRUE(tray->IsAddFailed());
    state.available = true;
    EXPECT_TRUE(tray->ReAddIcon());
    EXPECT_FALSE(tray->IsAddFailed());
    EXPECT_TRUE(tray->IsInTray());
    EXPECT_TRUE(state.visible);
}

TEST_F(TrayIcon, WithoutANotificationAreaCreateFailsAndHidingMinimises) {
    state.available = false;
    // Create still leaves the icon in a removed, add-failed state that the checks below can read.
    EXPECT_FALSE(tray->Create("Halyx Console", &owner, 463, 462, 32774, false));
    EXPECT_TRUE(tray->IsRemoved());
    EXPECT_TRUE(tray->IsAddFailed());
    EXPECT_FALSE(tray->IsInTray());

    owner.window.show();
    // Without an icon in the tray, MinimiseToTray returns false and minimises the window instead,
    // so the window can still be reached. RestoreFromTray undoes either outcome.
    EXPECT_FALSE(tray->MinimiseToTray(owner.window));
    EXPECT_TRUE(owner.window.isMinimized());
    tray->RestoreFromTray(owner.window);
    EXPECT_FALSE(owner.window.isMinimized());
    EXPECT_TRUE(owner.window.isVisible());
}

TEST_F(TrayIcon, HidingIntoTheTrayTakesTheWindowAwayAndRestoringBringsItBack) {
    ASSERT_TRUE(tray->Create("Halyx Console", &owner, 463, 462, 32774, false));
    owner.window.show();
    // With an icon, the window is hidden rather than minimised.
    EXPECT_TRUE(tray->MinimiseToTray(owner.window));
    EXPECT_FALSE(owner.window.isVisible());
    EXPECT_FALSE(owner.window.isMinimized());
    tray->RestoreFromTray(owner.window);
    EXPECT_TRUE(owner.window.isVisible());
}

TEST_F(TrayIcon, BalloonsKeepTheirLimitsAndTheLastText) {
    ASSERT_TRUE(tray->Create("Halyx Console", &owner, 463, 462, 32774, false));
    const QString text(300, 't');
    const QString title(80, 'T');
    // A 300-character text is cut to 255 and an 80-character title to 63. A timeout of 11 becomes
    // 11000, so the value is taken in seconds and passed on in milliseconds. GetLastBalloonText
    // keeps the full, uncut text.
    EXPECT_TRUE(tray->ShowBalloonTip(text, title, 1, 11));
    ASSERT_EQ(state.shown.size(), 1u);
    EXPECT_EQ(state.shown[0].text, QString(255, 't'));
    EXPECT_EQ(state.shown[0].title, QString(63, 'T'));
    EXPECT_EQ(state.shown[0].icon, 1);
    EXPECT_EQ(state.shown[0].timeoutMs, 11000);
    EXPECT_EQ(tray->GetLastBalloonText(), text);

    struct Row {
        const char* what;
        bool notices;
        QString text;
    };
    // An empty text, or an area without message support, is refused before the area sees it.
    // Nothing is added to shown, and the last text stays as it was.
    const Row refused[] = {{"no text", true, QString()}, {"no notices", false, "Connected"}};
    for (const Row& row : refused) {
        SCOPED_TRACE(row.what);
        state.notices = row.notices;
        EXPECT_FALSE(tray->ShowBalloonTip(row.text, "Halyx", 1, 10));
        EXPECT_EQ(state.shown.size(), 1u);
        EXPECT_EQ(tray->GetLastBalloonText(), text);
    }
}

TEST_F(TrayIcon, NoticesGoToTheOwnerFirstThenOpenTheMenuOrRunTheDefault) {
    ASSERT_TRUE(tray->Create("Halyx Console", &owner, 463, 462, 32774, false));
    // Another icon's notice is not ours.
    EXPECT_EQ(tray->OnTrayNotification(17, CHalyxTrayIcon::kRButtonUp), 0);
    EXPECT_TRUE(owner.notified.empty());

    // The right button opens the owner's menu; the chosen command goes to the owner.
    choice = 32775;
    // Goes through the area's Report into the tray icon, as a real click would.
    area_->Press(CHalyxTrayIcon::kRButtonUp);
    ASSERT_EQ(shownMenus.size(), 1u);
    EXPECT_EQ(shownMenus[0].front().text, "Hide");
    EXPECT_EQ(owner.commands, std::vector<int>{32775});

    // A menu closed without a choice sends nothing; a plain click does nothing at all.
    choice = 0;
    // Notices that carry the icon's id return 1, even when nothing follows.
    EXPECT_EQ(tray->OnTrayNotification(462, CHalyxTrayIcon::kContextMenu), 1);
    EXPECT_EQ(tray->OnTrayNotification(462, CHalyxTrayIcon::kLButtonUp), 1);
    EXPECT_EQ(shownMenus.size(), 2u);
    EXPECT_EQ(owner.commands.size(), 1u);

    // A double click runs the default command.
    area_->Press(CHalyxTrayIcon::kLButtonDblClk);
    // The default command is 32774, as given to Create.
    EXPECT_EQ(owner.commands, (std::vector<int>{32775, 32774}));

    // What the owner handles stays there.
    owner.handles = 1;
    // With handles 1, the balloon click and the right click stay with the owner. The menu count
    // stays at 2.
    EXPECT_EQ(tray->OnTrayNotification(462, CHalyxTrayIcon::kBalloonUserClick), 1);
    EXPECT_EQ(tray->OnTrayNotification(462, CHalyxTrayIcon::kRButtonUp), 1);
    EXPECT_EQ(shownMenus.size(), 2u);
    const std::vector<uint32_t> notified{
        CHalyxTrayIcon::kRButtonUp,        CHalyxTrayIcon::kContextMenu,
        CHalyxTrayIcon::kLButtonUp,        CHalyxTrayIcon::kLButtonDblClk,
        CHalyxTrayIcon::kBalloonUserClick, CHalyxTrayIcon::kRButtonUp};
    // The owner sees every notice with id 462, in order, whether it handles it or not. The notice
    // with id 17 is absent.
    EXPECT_EQ(owner.notified, notified);
}

TEST_F(TrayIcon, DefaultByPositionTakesThatItemsCommand) {
    // The last argument makes the default a position, not a command: position 1 is the second menu
    // item, Settings (32775).
    ASSERT_TRUE(tray->Create("Halyx Console", &owner, 463, 462, 1, true));
    area_->Press(CHalyxTrayIcon::kLButtonDblClk);
    EXPECT_EQ(owner.commands, std::vector<int>{32775});
}

TEST_F(TrayIcon, AnOpenDialogComesForwardInsteadOfTheMenu) {
    ASSERT_TRUE(tray->Create("Halyx Console", &owner, 463, 462, 32774, false));
    QWidget dialog;
    dialog.show();
    owner.dialog = &dialog;
    // With a visible dialog open, the notice returns 0, no menu is tracked and no command is sent.
    EXPECT_EQ(tray->OnTrayNotification(462, CHalyxTrayIcon::kRButtonUp), 0);
    EXPECT_TRUE(shownMenus.empty());
    EXPECT_TRUE(owner.commands.empty());
}

}  // namespace
