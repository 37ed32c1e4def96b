// The tray icon as the desktop's tray host reaches it: the host's clicks and its coming back
// after a restart.
#include <gtest/gtest.h>

#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>
#include <vector>

#include "desktop/CHalyxTrayIcon.h"
#include "desktop/QtNotificationArea.h"
#include "shell/TrayDoubles.h"

namespace {

constexpr uint32_t kIconId = 462;
constexpr int kShowHide = 32774;

// The main frame as the icon sees it: commands and menus recorded.
class CommandOwner final : public TrayIconOwner {
public:
    int64_t OnTrayNotify(uint32_t, uint32_t) override { return 0; }
    QWidget* OpenDialogWindow() const override { return nullptr; }
    std::vector<MenuItemModel> TrayMenu() override {
        ++menus;
        return {MenuItem(kShowHide, "Hide"), MenuItem(32773, "E&xit")};
    }
    void OnTrayCommand(int command) override { commands.push_back(command); }
    QWidget& TrayOwnerWindow() override { return window; }

    QWidget window;
    int menus = 0;
    std::vector<int> commands;
};

// The toolkit's tray icon behind the console's, with a tray whose presence the test decides.
class TrayHost : public ::testing::Test {
protected:
    void SetUp() override {
        auto icon = std::make_unique<QSystemTrayIcon>();
        toolkit = icon.get();
        auto area = std::make_unique<QtNotificationArea>(std::move(icon), [this] { return host; });
        area_ = area.get();
        tray = std::make_unique<CHalyxTrayIcon>(std::move(area));
        tray->SetMenuTracker([this](const std::vector<MenuItemModel>&, const QPoint&) {
            ++trackedMenus;
            return 0;
        });
        ASSERT_TRUE(tray->Create("Halyx Console", &owner, 463, kIconId, kShowHide, false));
        ASSERT_TRUE(toolkit->isVisible());
    }

    bool host = true;
    QSystemTrayIcon* toolkit = nullptr;   // owned by the area
    QtNotificationArea* area_ = nullptr;  // owned by the tray icon
    CommandOwner owner;
    std::unique_ptr<CHalyxTrayIcon> tray;
    int trackedMenus = 0;
};

TEST_F(TrayHost, ASingleClickRunsTheDefaultCommandOnceAndTheRightClickOpensTheMenu) {
    emit toolkit->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(owner.commands, std::vector<int>{kShowHide});

    // A tray that also tells double clicks has told the first click already: the command runs
    // once, not twice (which would show the window again at once).
    emit toolkit->activated(QSystemTrayIcon::Trigger);
    emit toolkit->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(owner.commands, (std::vector<int>{kShowHide, kShowHide}));
    EXPECT_EQ(trackedMenus, 0);

    emit toolkit->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(trackedMenus, 1);
    EXPECT_EQ(owner.commands.size(), 2u);
}

TEST_F(TrayHost, TheIconIsPutBackWhenTheTrayReturns) {
    // The host goes away and takes the icon with it; while it is away nothing is put back.
    host = false;
    toolkit->hide();
    area_->CheckAvailability();
    EXPECT_FALSE(toolkit->isVisible());

    host = true;
    area_->CheckAvailability();
    EXPECT_TRUE(toolkit->isVisible());
    EXPECT_TRUE(tray->IsInTray());

    // A tray that never went away is left as it is.
    toolkit->hide();
    area_->CheckAvailability();
    EXPECT_FALSE(toolkit->isVisible());
}

TEST_F(TrayHost, AnIconTakenOutOfTheTrayStaysOutWhenTheTrayReturns) {
    ASSERT_TRUE(tray->HideIcon());
    host = false;
    area_->CheckAvailability();
    host = true;
    area_->CheckAvailability();
    EXPECT_FALSE(toolkit->isVisible());
    EXPECT_TRUE(tray->IsHidden());
}

// The console's icon follows the area's notice whatever the area is.
TEST(TrayIconReturn, TheAreasReturnPutsAWantedIconInAgain) {
    RecordingArea::State state;
    auto area = std::make_unique<RecordingArea>(state);
    RecordingArea* recording = area.get();
    CHalyxTrayIcon tray(std::move(area));
    CommandOwner owner;
    ASSERT_TRUE(tray.Create("Halyx Console", &owner, 463, kIconId, kShowHide, false));
    ASSERT_EQ(state.added, 1);
    recording->Return();
    EXPECT_EQ(state.added, 2);
    EXPECT_TRUE(state.visible);
    EXPECT_TRUE(tray.IsInTray());
}

}  // namespace
