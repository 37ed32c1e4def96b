/*
 * Builds the item models of a card's context menu and its barge-in menu, and applies menu choices
 * to the configuration. Each Apply function writes only a value that differs from the stored one.
 * It then sets config.changed and returns true, so a false return means nothing was stored.
 */
#include "views/CardMenus.h"

#include "calls/watch/ExtensionType.h"
#include "store/HudConfig.h"
#include "views/CColorMenu.h"
#include "views/CardRules.h"

// The Picture submenu appears only for kExtUser. cardType 0 checks "Style 1" and any other value
// checks "Style 2". The own card gets no "Remove Card".
std::vector<MenuItemModel> CardContextMenuModel(bool ownCard, int type, int cardType) {
    std::vector<MenuItemModel> items;
    if (type == kExtUser) {
        MenuItemModel picture = MenuItem(0, QStringLiteral("Picture"));
        picture.submenu = {MenuItem(kCmdUpdatePicture, QStringLiteral("Update...")),
                           MenuItem(kCmdRemovePicture, QStringLiteral("Remove"))};
        items.push_back(std::move(picture));
    }
    MenuItemModel design = MenuItem(kCmdDesign, QStringLiteral("Design"));
    design.submenu = CColorMenu::Items();
    items.push_back(std::move(design));
    MenuItemModel style = MenuItem(0, QStringLiteral("Frame Style"));
    style.submenu = {MenuItem(kCmdStyle1, QStringLiteral("Style 1")),
                     MenuItem(kCmdStyle2, QStringLiteral("Style 2"))};
    style.submenu[cardType == 0 ? 0 : 1].checked = true;
    items.push_back(std::move(style));
    MenuItemModel rename = MenuItem(0, QStringLiteral("Rename Card"));
    rename.submenu = {MenuItem(kCmdRenameCard, QStringLiteral("Change existing...")),
                      MenuItem(kCmdRestoreName, QStringLiteral("Restore default"))};
    items.push_back(std::move(rename));
    if (!ownCard) {
        items.push_back(MenuItem(kCmdRemoveCard, QStringLiteral("Remove Card")));
    }
    return items;
}

std::vector<MenuItemModel> BargeInMenuModel() {
    return {MenuItem(kCmdListenIn, QStringLiteral("Listen in")),
            MenuItem(kCmdWhisper, QStringLiteral("Whisper")),
            MenuItem(kCmdBargeIn, QStringLiteral("Barge in"))};
}

bool ApplyCardColour(HudConfig& config, int type, bool ownCard, int index) {
    // CardBorderKey picks the configuration member for this kind of card. A null key means the
    // card has no colour setting, and nothing changes.
    int HudConfig::*key = CardBorderKey(type, ownCard);
    if (key == nullptr || config.*key == index) {
        return false;
    }
    config.*key = index;
    config.changed = 1;
    return true;
}

bool ApplyCardType(HudConfig& config, int command) {
    // Only offsets 0 and 1 from kCmdStyle1 are accepted. Any other command, or the style already
    // stored, returns false.
    const int type = command - kCmdStyle1;
    if ((type != 0 && type != 1) || config.cardType == type) {
        return false;
    }
    config.cardType = type;
    config.changed = 1;
    return true;
}

// A name equal to the number, compared without case ("EXT201" against "ext201"), or equal to the
// current name is refused.
bool AcceptCardName(const std::string& entered, const std::string& number,
                    const std::string& currentName) {
    return !EqualsNoCase(entered, number) && entered != currentName;
}
