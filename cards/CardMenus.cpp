#include "cards/CardMenus.h"

#include <cstdint>

#include "base/StringUtils.h"
#include "cards/CColorMenu.h"
#include "cards/CardActions.h"
#include "cards/CardRules.h"
#include "keys/ConsoleKeys.h"
#include "profile/HudConfig.h"
#include "resources/Resources.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

namespace {

// The menus' texts in the operator's language.
QString Text(uint32_t id) {
    return Resources::String(id);
}

}  // namespace

std::vector<MenuItemModel> CardContextMenuModel(bool ownCard, int type, int cardType) {
    std::vector<MenuItemModel> items;
    if (!ownCard) {
        items.push_back(MenuItem(kCmdSendMessage, Text(4700)));
    }
    if (type == kExtUser) {
        MenuItemModel picture = MenuItem(0, Text(4120));
        picture.submenu = {MenuItem(kCmdUpdatePicture, Text(4121)),
                           MenuItem(kCmdRemovePicture, Text(4122))};
        items.push_back(std::move(picture));
    }
    MenuItemModel design = MenuItem(kCmdDesign, Text(4123));
    design.submenu = CColorMenu::Items();
    items.push_back(std::move(design));
    MenuItemModel style = MenuItem(0, Text(4124));
    style.submenu = {MenuItem(kCmdStyle1, Text(4125)), MenuItem(kCmdStyle2, Text(4126))};
    style.submenu[cardType == 0 ? 0 : 1].checked = true;
    items.push_back(std::move(style));
    MenuItemModel rename = MenuItem(0, Text(4127));
    rename.submenu = {MenuItem(kCmdRenameCard, Text(4128)), MenuItem(kCmdRestoreName, Text(4129))};
    items.push_back(std::move(rename));
    if (!ownCard) {
        items.push_back(MenuItem(kCmdRemoveCard, Text(4130)));
    }
    return items;
}

std::vector<MenuItemModel> BargeInMenuModel() {
    return {MenuItem(kCmdListenIn, Text(4131)), MenuItem(kCmdWhisper, Text(4132)),
            MenuItem(kCmdBargeIn, Text(4133))};
}

QString CardActionText(const CardRequest& request, const WatchedPhone& phone) {
    switch (request.kind) {
        case CardRequestKind::kMakeCall:
            return Text(2101);
        case CardRequestKind::kParkOrPickup:
            return Text(phone.callCount == 0 ? 2103 : 2182);
        case CardRequestKind::kInterceptCall:
            return Text(2183);
        default:
            return {};
    }
}

std::vector<MenuItemModel> CardKeyboardMenuModel(const QString& actionText, bool offerBargeIn,
                                                 std::vector<MenuItemModel> contextMenu) {
    std::vector<MenuItemModel> items;
    if (!actionText.isEmpty()) {
        MenuItemModel action = MenuItem(kCmdCardAction, actionText);
        action.isDefault = true;
        action.shortcut = KeyOf(ConsoleKey::kCardAction);
        items.push_back(action);
    }
    if (offerBargeIn) {
        for (MenuItemModel& item : BargeInMenuModel()) {
            items.push_back(std::move(item));
        }
    }
    if (!items.empty() && !contextMenu.empty()) {
        items.push_back(MenuSeparator());
    }
    for (MenuItemModel& item : contextMenu) {
        items.push_back(std::move(item));
    }
    return items;
}

bool ApplyCardColour(HudConfig& config, int type, bool ownCard, int index) {
    int HudConfig::*key = CardBorderKey(type, ownCard);
    if (key == nullptr || config.*key == index) {
        return false;
    }
    config.*key = index;
    config.changed = 1;
    return true;
}

bool ApplyCardType(HudConfig& config, int command) {
    const int type = command - kCmdStyle1;
    if ((type != 0 && type != 1) || config.cardType == type) {
        return false;
    }
    config.cardType = type;
    config.changed = 1;
    return true;
}

bool AcceptCardName(const std::string& entered, const std::string& number,
                    const std::string& currentName) {
    return !StringUtils::EqualsIgnoringCase(entered, number) && entered != currentName;
}
