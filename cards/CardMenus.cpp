/*
 * Builds the card menus as plain item models and applies what the operator picks from them to the
 * configuration. CardContextMenuModel gives the right-click menu. CardKeyboardMenuModel puts the
 * action named by CardActionText and the BargeInMenuModel items in front of a context menu passed
 * in, so the keyboard reaches every gesture. ApplyCardColour and ApplyCardType write HudConfig and
 * set its changed flag only when a value really differs. AcceptCardName filters a new name before
 * the rename is requested.
 */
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
QString Text(StringId id) {
    return Resources::String(id);
}

}  // namespace

std::vector<MenuItemModel> CardContextMenuModel(bool ownCard, int type, int cardType) {
    std::vector<MenuItemModel> items;
    if (!ownCard) {
        items.push_back(MenuItem(kCmdSendMessage, Text(StringId::kSendMessageMenu)));
    }
    if (type == kExtUser) {
        MenuItemModel picture = MenuItem(0, Text(StringId::kPictureMenu));
        picture.submenu = {MenuItem(kCmdUpdatePicture, Text(StringId::kUpdatePictureMenu)),
                           MenuItem(kCmdRemovePicture, Text(StringId::kRemovePictureMenu))};
        items.push_back(std::move(picture));
    }
    MenuItemModel design = MenuItem(kCmdDesign, Text(StringId::kDesignMenu));
    design.submenu = CColorMenu::Items();
    items.push_back(std::move(design));
    MenuItemModel style = MenuItem(0, Text(StringId::kFrameStyleMenu));
    style.submenu = {MenuItem(kCmdStyle1, Text(StringId::kStyle1Menu)),
                     MenuItem(kCmdStyle2, Text(StringId::kStyle2Menu))};
    // cardType 0 checks the first style and every other value checks the second, so the submenu
    // always has exactly one checked entry.
    style.submenu[cardType == 0 ? 0 : 1].checked = true;
    items.push_back(std::move(style));
    MenuItemModel rename = MenuItem(0, Text(StringId::kRenameCardMenu));
    rename.submenu = {MenuItem(kCmdRenameCard, Text(StringId::kChangeExistingMenu)),
                      MenuItem(kCmdRestoreName, Text(StringId::kRestoreDefaultMenu))};
    items.push_back(std::move(rename));
    if (!ownCard) {
        items.push_back(MenuItem(kCmdRemoveCard, Text(StringId::kRemoveCardMenu)));
    }
    return items;
}

std::vector<MenuItemModel> BargeInMenuModel() {
    return {MenuItem(kCmdListenIn, Text(StringId::kListenInMenu)),
            MenuItem(kCmdWhisper, Text(StringId::kWhisperMenu)),
            MenuItem(kCmdBargeIn, Text(StringId::kBargeInMenu))};
}

QString CardActionText(const CardRequest& request, const WatchedPhone& phone) {
    switch (request.kind) {
        case CardRequestKind::kMakeCall:
            return Text(StringId::kCall);
        case CardRequestKind::kParkOrPickup:
            // A card without calls offers parking a call on it; a card with calls offers picking
            // one up.
            return Text(phone.callCount == 0 ? StringId::kParkCall : StringId::kCardPickUp);
        case CardRequestKind::kInterceptCall:
            return Text(StringId::kCardIntercept);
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
    // The separator goes in only when both an action part and a context part exist, so the menu
    // never starts or ends with one.
    if (!items.empty() && !contextMenu.empty()) {
        items.push_back(MenuSeparator());
    }
    // contextMenu is taken by value, so its items can be moved in rather than copied.
    for (MenuItemModel& item : contextMenu) {
        items.push_back(std::move(item));
    }
    return items;
}

bool ApplyCardColour(HudConfig& config, int type, bool ownCard, int index) {
    int HudConfig::*key = CardBorderKey(type, ownCard);
    // A type without a border key, or a pick of the colour already set, leaves the configuration
    // untouched and unmarked.
    if (key == nullptr || config.*key == index) {
        return false;
    }
    config.*key = index;
    config.changed = 1;
    return true;
}

bool ApplyCardType(HudConfig& config, int command) {
    // kCmdStyle1 gives type 0 and kCmdStyle2 gives type 1; any other command falls outside 0 and 1
    // and is refused.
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
    // The number is compared without case and the current name exactly: entering "EXT12" for
    // number "ext12" is refused, while "Bob" on a card named "bob" is taken.
    return !StringUtils::EqualsIgnoringCase(entered, number) && entered != currentName;
}
