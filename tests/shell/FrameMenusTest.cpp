/*
 * Checks the frame's menu model. FrameMenuModel turns a FrameMenuState into a tree of
 * MenuItemModel entries, StatusMenuModel and StatusCommandIndex map status names onto a bounded
 * command range, and FillMenu builds a QMenu from the model. Each test starts from Connected(),
 * changes one field and compares the resulting ids, texts, shortcut, default and checked flags.
 * Several entries share id 0, including the Clear History submenu, so those are checked by index
 * rather than through Find.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <string>
#include <vector>

#include "frame/FrameMenus.h"

namespace {

// Flattens only the top level to ids; a submenu is compared by calling this again on its own
// submenu vector.
std::vector<int> Ids(const std::vector<MenuItemModel>& items) {
    std::vector<int> ids;
    for (const MenuItemModel& item : items) {
        ids.push_back(item.id);
    }
    return ids;
}

// Searches only the top level and returns the first match, or nullptr when absent. The pointer
// points into the caller's vector and is valid only while that vector lives. With id 0 it would
// stop at the first of several entries.
const MenuItemModel* Find(const std::vector<MenuItemModel>& items, int id) {
    for (const MenuItemModel& item : items) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

// Baseline for every test. Connected, with four statuses: a lowercase "offline" that the status
// submenu must leave out, and one with an ampersand that it must double.
FrameMenuState Connected() {
    FrameMenuState state;
    state.connected = true;
    state.statuses = {"Online", "Away", "offline", "R&D"};
    // The status submenu numbers names from 32780 and skips "offline" while still using up its id
    // (Online 32780, Away 32781, R&D 32783). So 32781 is Away, the entry expected to be default
    // and checked.
    state.ownStatusCommand = 32781;
    return state;
}

}  // namespace

TEST(FrameMenus, ListsTheCommandsInOrderAroundTheStatusEntry) {
    const std::vector<MenuItemModel> items = FrameMenuModel(Connected());
    // Eleven top-level entries. The default state offers the update check, which is why 32777 is
    // present here and gone in the next test.
    EXPECT_EQ(Ids(items),
              (std::vector<int>{32774, 32917, 0, 0, 32775, 0, 32777, 32927, 32772, 0, 32773}));
    EXPECT_EQ(items[2].text, QStringLiteral("Clear History"));
    EXPECT_EQ(Ids(items[2].submenu), (std::vector<int>{32923, 32924, 32925, 32926}));
    EXPECT_EQ(items[2].submenu[3].text, QStringLiteral("All Calls"));
    EXPECT_EQ(items.back().text, QStringLiteral("E&xit"));
    EXPECT_EQ(items[8].text, QStringLiteral("&About..."));
    // The key list shows its key beside it.
    EXPECT_EQ(items[7].text, QStringLiteral("Keyboard Keys"));
    // The shortcut travels as a field of the entry, separate from its text.
    EXPECT_EQ(items[7].shortcut, QKeySequence(Qt::Key_F1));
}

TEST(FrameMenus, TheUpdateCheckIsOfferedOnlyWhereTheConsoleCanUpdateItself) {
    FrameMenuState state = Connected();
    state.canCheckForUpdates = false;
    const std::vector<MenuItemModel> items = FrameMenuModel(state);
    // Only 32777 is removed and every later entry moves up one place; the rest of the list is
    // unchanged.
    EXPECT_EQ(Ids(items), (std::vector<int>{32774, 32917, 0, 0, 32775, 0, 32927, 32772, 0, 32773}));
    EXPECT_EQ(nullptr, Find(items, 32777));
}

// The status entry needs both connected and not ownOffline. The table covers all four
// combinations, and only the first has the entry.
TEST(FrameMenus, StatusEntryOnlyWhileConnectedAndNotOffline) {
    struct Row {
        const char* name;
        bool connected;
        bool offline;
        bool hasStatus;
    } rows[] = {
        {"connected", true, false, true},
        {"disconnected", false, false, false},
        {"own presence offline", true, true, false},
        {"both", false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FrameMenuState state = Connected();
        state.connected = row.connected;
        state.ownOffline = row.offline;
        const std::vector<MenuItemModel> items = FrameMenuModel(state);
        EXPECT_EQ(Find(items, kCmdStatusMenu) != nullptr, row.hasStatus);
        // Nothing of the status range is reachable without the entry.
        for (const MenuItemModel& item : items) {
            // Only top-level ids are inspected, since status commands otherwise live in the
            // entry's submenu. Without the entry, none of them may appear at the top level either.
            if (!row.hasStatus) {
                EXPECT_FALSE(item.id >= kCmdStatusFirst && item.id <= kCmdStatusLast);
            }
        }
    }
}

TEST(FrameMenus, StatusSubmenuSkipsOfflineDoublesAmpersandsAndMarksTheCurrentAsDefaultAndChecked) {
    const std::vector<MenuItemModel> items = FrameMenuModel(Connected());
    const MenuItemModel* status = Find(items, kCmdStatusMenu);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text, QStringLiteral("Status"));
    // Trace: 32780 Online, 32781 Away, 32782 unused (offline), 32783 R&D, then a 0 entry, then
    // 32784 for the status-text entry.
    EXPECT_EQ(Ids(status->submenu), (std::vector<int>{32780, 32781, 32783, 0, 32784}));
    // Qt reads a single & in menu text as a mnemonic marker, so a literal ampersand in a status
    // name must be doubled.
    EXPECT_EQ(status->submenu[2].text, QStringLiteral("R&&D"));
    EXPECT_EQ(status->submenu.back().text, QStringLiteral("Update status text..."));
    // Every submenu entry, including the 0 entry and the text entry, is default and checked
    // exactly when its id is ownStatusCommand.
    for (const MenuItemModel& item : status->submenu) {
        EXPECT_EQ(item.isDefault, item.id == 32781) << item.id;
        EXPECT_EQ(item.checked, item.id == 32781) << item.id;
    }
}

TEST(FrameMenus, TrayShowsShowOrHideWithItsDefaultAndTheCaptionAlwaysHide) {
    FrameMenuState tray = Connected();
    // A defaultCommand of kCmdShowHide gives the tray form: the first entry is the default, and
    // its text follows windowShown.
    tray.defaultCommand = kCmdShowHide;
    tray.windowShown = false;
    std::vector<MenuItemModel> items = FrameMenuModel(tray);
    EXPECT_EQ(items[0].text, QStringLiteral("Show"));
    EXPECT_TRUE(items[0].isDefault);
    tray.windowShown = true;
    EXPECT_EQ(FrameMenuModel(tray)[0].text, QStringLiteral("Hide"));

    // Without defaultCommand (the caption form), the first entry reads Hide and is not the
    // default.
    items = FrameMenuModel(Connected());
    EXPECT_EQ(items[0].text, QStringLiteral("Hide"));
    EXPECT_FALSE(items[0].isDefault);
}

TEST(FrameMenus, StatusCommandsStayInsideTheirRange) {
    // 150 names are more than the range holds, so the ids must stop at kCmdStatusLast, which is
    // also the id of the last entry.
    std::vector<std::string> many(150, "Busy");
    const std::vector<MenuItemModel> items = StatusMenuModel(many, 0);
    int highest = 0;
    for (const MenuItemModel& item : items) {
        highest = std::max(highest, item.id);
    }
    EXPECT_EQ(highest, kCmdStatusLast);
    EXPECT_EQ(items.back().id, kCmdStatusLast);

    struct Row {
        int command;
        size_t count;
        int index;
    } rows[] = {
        {32780, 3, 0},  {32782, 3, 2},    {32783, 3, -1},   {32784, 3, -2},
        {32779, 3, -2}, {32879, 150, 99}, {32880, 150, -1}, {32780, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        EXPECT_EQ(StatusCommandIndex(row.command, row.count), row.index);
    }
}

TEST(FrameMenus, FilledMenuCarriesIdsAndTheDefaultAction) {
    FrameMenuState state = Connected();
    state.defaultCommand = kCmdShowHide;
    QMenu menu;
    // FillMenu stores each id in QAction::data() and turns the isDefault flags into the default
    // actions of the menu and of its status submenu.
    FillMenu(menu, FrameMenuModel(state));
    ASSERT_NE(menu.defaultAction(), nullptr);
    EXPECT_EQ(menu.defaultAction()->data().toInt(), kCmdShowHide);
    QMenu* status = nullptr;
    // The status submenu is reached through the action that carries kCmdStatusMenu; if several
    // match, the loop keeps the last one.
    for (QAction* action : menu.actions()) {
        if (action->data().toInt() == kCmdStatusMenu) {
            status = action->menu();
        }
    }
    ASSERT_NE(status, nullptr);
    ASSERT_NE(status->defaultAction(), nullptr);
    EXPECT_EQ(status->defaultAction()->data().toInt(), 32781);
}
