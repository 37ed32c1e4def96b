#pragma once

#include <QString>
#include <string>
#include <vector>

#include "controls/MenuModel.h"

// Commands of the main frame's menu (the tray icon's and the caption's).
inline constexpr int kCmdAboutBox = 32772;
inline constexpr int kCmdExit = 32773;
inline constexpr int kCmdShowHide = 32774;
inline constexpr int kCmdSettingsSheet = 32775;
inline constexpr int kCmdSetupWizard = 32776;
inline constexpr int kCmdCheckForUpdates = 32777;
inline constexpr int kCmdStatusMenu = 32917;
inline constexpr int kCmdClearIncoming = 32923;
inline constexpr int kCmdClearOutgoing = 32924;
inline constexpr int kCmdClearMissed = 32925;
inline constexpr int kCmdClearAll = 32926;
// Opens the list of the console's keys.
inline constexpr int kCmdKeyList = 32927;
// Opens or closes the pane of kind k (kCmdPaneFirst + k).
inline constexpr int kCmdPaneFirst = 32930;
inline constexpr int kCmdPaneLast = kCmdPaneFirst + 7;
// The own presence statuses: status i is kCmdStatusFirst + i; the entry after the last status
// opens the status-text dialog. Nothing above kCmdStatusLast is handed out.
inline constexpr int kCmdStatusFirst = 32780;
inline constexpr int kCmdStatusLast = 32880;

// Menu texts show '&' as itself: texts from the exchange or the user get it doubled.
QString MenuText(const std::string& text);

// The own status submenu: one item per status but "offline" (any letter case), a separator and
// "Update status text..."; the current status's item is checked. Statuses past the command
// range are left out, so the last item always stays inside it.
std::vector<MenuItemModel> StatusMenuModel(const std::vector<std::string>& statuses,
                                           int currentCommand);

// What the frame's menu shows depends on.
struct FrameMenuState {
    // The call manager is connected and the own presence is not "offline".
    bool connected = false;
    bool ownOffline = false;
    // The command of the own current status (the submenu's default item).
    int ownStatusCommand = 0;
    std::vector<std::string> statuses;
    // The first item reads "Hide" while the main window shows, "Show" while it does not.
    bool windowShown = true;
    // The item drawn as the menu's default; 0 for none.
    int defaultCommand = 0;
    // A console built without the self-update client offers no update check.
    bool canCheckForUpdates = true;
    // The panes the "Panes" submenu shows and hides (checked while open); none, no submenu. A
    // pane that may not open is not greyed: a grey entry is passed over in silence by the
    // keyboard and a reader, and chosen, the console says why it stays closed.
    struct Pane {
        int kind = 0;
        QString label;
        bool open = false;
    };
    std::vector<Pane> panes;
};

// The frame's menu: "Show | Hide", the status submenu (only while connected and not offline),
// "Panes" (each pane, checked while open),
// "Clear History" with its four kinds, "Settings...", "Check for Updates" (where the console can
// update itself), "&About..." and
// "E&xit". The tray icon shows it with kCmdShowHide as its default; the caption without one.
std::vector<MenuItemModel> FrameMenuModel(const FrameMenuState& state);

// The status a status command chooses: its index in the statuses, -1 for the status-text
// dialog's entry, -2 for a command outside the status range.
int StatusCommandIndex(int command, size_t statusCount);
