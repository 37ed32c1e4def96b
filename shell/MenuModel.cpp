/*
 * Menu item models become a QMenu, recursing into submenus; each action carries its id as data,
 * and the chosen id is returned.
 */
#include "shell/MenuModel.h"

#include <QAction>
#include <QMenu>

void FillMenu(QMenu& menu, const std::vector<MenuItemModel>& items) {
    for (const MenuItemModel& item : items) {
        if (item.IsSeparator()) {
            menu.addSeparator();
        } else if (!item.submenu.empty()) {
            QMenu* submenu = menu.addMenu(item.text);
            // A submenu's own action also carries its id, although only leaf actions can be
            // returned.
            submenu->menuAction()->setData(item.id);
            FillMenu(*submenu, item.submenu);
        } else {
            QAction* action = menu.addAction(item.text);
            action->setData(item.id);
            // An item is checkable only when it is checked, so unchecked items show no check mark.
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            action->setEnabled(item.enabled);
            if (item.isDefault) {
                menu.setDefaultAction(action);
            }
        }
    }
}

int TrackMenuModel(const std::vector<MenuItemModel>& items, const QPoint& screenPoint,
                   QWidget* parent) {
    QMenu menu(parent);
    FillMenu(menu, items);
    const QAction* chosen = menu.exec(screenPoint);
    // A dismissed menu returns 0, which cannot be told apart from an item whose id is 0.
    return chosen != nullptr ? chosen->data().toInt() : 0;
}
