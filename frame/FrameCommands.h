#pragma once

#include <QPoint>
#include <cstdint>
#include <vector>

#include "controls/MenuModel.h"

class CMainFrame;

// The frame's menu, as the caption (its right click and F10) and the tray icon show it, and what
// its commands do: the own presence, the panes, the history's clears, the settings, the update
// check, the about box, the key list, the tray and the exit. GUI thread.
class FrameCommands {
public:
    explicit FrameCommands(CMainFrame& frame) : frame_(frame) {}

    // False for an id that is not the frame's.
    bool OnCommand(int id);
    // The menu with the tray's default item, or as the caption shows it.
    std::vector<MenuItemModel> FrameMenu(bool forTray) const;
    // The caption's menu at a screen point, not while the settings sheet is open or an update
    // object exists (a check running in the background included).
    void OnCaptionMenu(const QPoint& globalPoint, MenuOpenedBy openedBy);
    // The caption's menu opened by its key, under the caption's left end.
    void OnCaptionMenuKey();
    // The tray icon's notification: 1 when the frame handled it, 0 when the icon handles it.
    int64_t OnTrayNotify(uint32_t code);

private:
    void OnStatusCommand(int command);
    // Opens or closes a pane, as the hover menu's item does.
    void OnPaneCommand(int kind);

    CMainFrame& frame_;
};
