#pragma once

#include <string>
#include <vector>

#include "controls/MenuModel.h"
#include "frame/FrameMenus.h"

class HudConfig;
struct CardRequest;
struct WatchedPhone;

// Command ids of the card menus.
inline constexpr int kCmdRemoveCard = 32884;
inline constexpr int kCmdDesign = 32886;
inline constexpr int kCmdColourFirst = 32891;
inline constexpr int kCmdColourLast = 32908;
inline constexpr int kCmdRestoreName = 32909;
inline constexpr int kCmdRenameCard = 32910;
inline constexpr int kCmdUpdatePicture = 32912;
inline constexpr int kCmdRemovePicture = 32913;
inline constexpr int kCmdStyle1 = 32915;
inline constexpr int kCmdStyle2 = 32916;
inline constexpr int kCmdListenIn = 32919;
inline constexpr int kCmdWhisper = 32920;
inline constexpr int kCmdBargeIn = 32921;
// The card's own action, what a double-click does (only in the menu the keyboard opens).
inline constexpr int kCmdCardAction = 32922;
// Opens the messenger addressed to the card's extension.
inline constexpr int kCmdSendMessage = 32928;

// A card's context menu: a message to the extension except on the own card, the picture items
// only on a user's card, the eighteen colours under "Design", the frame styles with the current
// one checked, renaming, and removal except on the own card.
std::vector<MenuItemModel> CardContextMenuModel(bool ownCard, int type, int cardType);

std::vector<MenuItemModel> BargeInMenuModel();

// The menu the keyboard opens on a card (the Menu key, Shift+F10): first what the mouse does to
// the card by other gestures, which the keyboard has no other way to reach: its double-click
// action (actionText, none when empty) and, when the card's call can be joined, listening in,
// whispering and barging in; then the card's context menu.
// The name of what a card's request does ("Call", "Park", "Pick up", "Intercept"); empty when it
// does nothing.
QString CardActionText(const CardRequest& request, const WatchedPhone& phone);

std::vector<MenuItemModel> CardKeyboardMenuModel(const QString& actionText, bool offerBargeIn,
                                                 std::vector<MenuItemModel> contextMenu);

// Chooses colour index for the card's border key; false (and nothing marked changed) when the
// type has no key or the key holds it already.
bool ApplyCardColour(HudConfig& config, int type, bool ownCard, int index);
// Chooses the frame style of command kCmdStyle1 or kCmdStyle2; false when it is current.
bool ApplyCardType(HudConfig& config, int command);

// A new name is taken unless it is the extension number (letter case ignored) or the name the
// card shows already.
bool AcceptCardName(const std::string& entered, const std::string& number,
                    const std::string& currentName);
