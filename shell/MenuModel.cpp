#include "shell/MenuModel.h"

#include <QAction>
#include <QMenu>

namespace {

void Fill(QMenu& menu, const std::vector<MenuItemModel>& items) {
    for (const MenuItemModel& item : items) {
        if (item.IsSeparator()) {
            menu.addSeparator();
        } else if (!item.submenu.empty()) {
            Fill(*menu.addMenu(item.text), item.submenu);
        } else {
            QAction* action = menu.addAction(item.text);
            action->setData(item.id);
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            action->setEnabled(item.enabled);
        }
    }
}

}  // namespace

int TrackMenuModel(const std::vector<MenuItemModel>& items, const QPoint& screenPoint,
                   QWidget* parent) {
    QMenu menu(parent);
    Fill(menu, items);
    const QAction* chosen = menu.exec(screenPoint);
    return chosen != nullptr ? chosen->data().toInt() : 0;
}
