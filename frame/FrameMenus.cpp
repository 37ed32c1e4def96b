/*
 * Builds the frame's menu models: the presence status submenu with its status-text entry, and the
 * whole frame menu from a FrameMenuState. StatusMenuModel and StatusCommandIndex share one
 * numbering. Status i is kCmdStatusFirst plus i, and the entry comes right after the last usable
 * status, so a chosen command maps back to its place in the configured list.
 */
#include "frame/FrameMenus.h"

#include "keys/ConsoleKeys.h"

#include <algorithm>
#include <cstdint>

#include "base/StringUtils.h"
#include "resources/Resources.h"

#include "controls/ShownText.h"

namespace {

bool IsOffline(const std::string& text) {
    return StringUtils::EqualsIgnoringCase(text, "offline");
}

// How many statuses fit in the command range with the status-text entry after them.
size_t UsableStatuses(size_t count) {
    // Capping at last minus first keeps the entry's id inside the range. With 3 statuses, they
    // take first to first+2 and the entry takes first+3.
    return std::min(count, static_cast<size_t>(kCmdStatusLast - kCmdStatusFirst));
}

}  // namespace

QString MenuText(const std::string& text) {
    // A menu item is one line, never wider than a screen.
    constexpr int kWidestItem = 1024;
    QString shown = ShownText(text, CharsForWidth(kWidestItem)).Text();
    // Ampersands are doubled so they show as written instead of marking a mnemonic.
    return shown.replace(QLatin1Char('&'), QLatin1String("&&"));
}

std::vector<MenuItemModel> StatusMenuModel(const std::vector<std::string>& statuses,
                                           int currentCommand) {
    std::vector<MenuItemModel> items;
    const size_t count = UsableStatuses(statuses.size());
    for (size_t i = 0; i < count; ++i) {
        // An offline status is not offered, but it keeps its number, so the commands after it
        // still match their index in the list.
        if (IsOffline(statuses[i])) {
            continue;
        }
        const int command = kCmdStatusFirst + static_cast<int>(i);
        MenuItemModel item = MenuItem(command, MenuText(statuses[i]));
        item.checked = command == currentCommand;
        items.push_back(std::move(item));
    }
    items.push_back(MenuSeparator());
    // The entry follows the usable statuses even when all of them were skipped or none exist.
    items.push_back(MenuItem(kCmdStatusFirst + static_cast<int>(count),
                             Resources::String(StringId::kUpdateStatus)));
    return items;
}

int StatusCommandIndex(int command, size_t statusCount) {
    const size_t count = UsableStatuses(statusCount);
    // With 3 usable statuses, first+3 returns -1 for the entry, while first+4 or anything below
    // first returns -2.
    if (command < kCmdStatusFirst || command > kCmdStatusFirst + static_cast<int>(count)) {
        return -2;
    }
    const auto index = static_cast<size_t>(command - kCmdStatusFirst);
    return index == count ? -1 : static_cast<int>(index);
}

std::vector<MenuItemModel> FrameMenuModel(const FrameMenuState& state) {
    std::vector<MenuItemModel> items;
    items.push_back(
        MenuItem(kCmdShowHide,
                 Resources::String(state.windowShown ? StringId::kHideMenu : StringId::kShowMenu)));
    // The status submenu appears only while connected and while the own phone is not offline.
    if (state.connected && !state.ownOffline) {
        MenuItemModel status = MenuItem(kCmdStatusMenu, Resources::String(StringId::kStatusMenu));
        status.submenu = StatusMenuModel(state.statuses, state.ownStatusCommand);
        // The current status is drawn bold, as the default item, and checked: bold alone is
        // not heard.
        for (MenuItemModel& item : status.submenu) {
            item.isDefault = item.checked;
        }
        items.push_back(std::move(status));
    }
    if (!state.panes.empty()) {
        // Id 0 marks a parent item that carries no command.
        MenuItemModel panes = MenuItem(0, Resources::String(StringId::kPanes));
        for (const FrameMenuState::Pane& pane : state.panes) {
            // The pane's kind becomes its offset in the pane range, which OnPaneCommand receives
            // back.
            MenuItemModel item = MenuItem(kCmdPaneFirst + pane.kind, pane.label);
            item.checkable = true;
            item.checked = pane.open;
            // The open and closed words name the item's check state.
            item.stateWords = {Resources::String(StringId::kPaneOpen),
                               Resources::String(StringId::kPaneClosed)};
            panes.submenu.push_back(std::move(item));
        }
        items.push_back(std::move(panes));
    }
    MenuItemModel clear = MenuItem(0, Resources::String(StringId::kClearHistory));
    clear.submenu = {MenuItem(kCmdClearIncoming, Resources::String(StringId::kIncomingCallsMenu)),
                     MenuItem(kCmdClearOutgoing, Resources::String(StringId::kOutgoingCallsMenu)),
                     MenuItem(kCmdClearMissed, Resources::String(StringId::kMissedCallsMenu)),
                     MenuItem(kCmdClearAll, Resources::String(StringId::kAllCallsMenu))};
    items.push_back(std::move(clear));
    items.push_back(MenuSeparator());
    items.push_back(MenuItem(kCmdSettingsSheet, Resources::String(StringId::kSettings)));
    items.push_back(MenuSeparator());
    if (state.canCheckForUpdates) {
        items.push_back(
            MenuItem(kCmdCheckForUpdates, Resources::String(StringId::kCheckForUpdates)));
    }
    MenuItemModel keys = MenuItem(kCmdKeyList, Resources::String(StringId::kKeyList));
    keys.shortcut = KeyOf(ConsoleKey::kKeyList);
    items.push_back(std::move(keys));
    items.push_back(MenuItem(kCmdAboutBox, Resources::String(StringId::kAbout)));
    items.push_back(MenuSeparator());
    items.push_back(MenuItem(kCmdExit, Resources::String(StringId::kExit)));
    for (MenuItemModel& item : items) {
        // Id 0 is never marked, so a defaultCommand of 0 leaves no default item. Only the
        // top-level items are searched.
        if (item.id != 0 && item.id == state.defaultCommand) {
            item.isDefault = true;
        }
    }
    return items;
}
