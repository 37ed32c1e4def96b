#pragma once

#include <QColor>
#include <QImage>
#include <QKeySequence>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <vector>

class QMenu;
class QWidget;

// One entry of a menu built in code; tests read the model without opening the menu. A
// separator has id 0 and no text; an entry with a submenu opens it instead of choosing.
struct MenuItemModel {
    int id = 0;
    QString text;
    bool checked = false;
    // An entry that is either on or off (a pane open or closed) is checkable while off too, so
    // that a reader says "not checked" of it rather than nothing.
    bool checkable = false;
    // What a reader hears of a checkable entry's state, the checked state's words first ("open",
    // "closed"): a reader speaks the state of a plain menu entry only while it is checked.
    QStringList stateWords;
    bool enabled = true;
    // Drawn as the menu's default item (bold).
    bool isDefault = false;
    // An entry shown as this picture instead of its text (a colour swatch); the text stays its
    // accessible name and tool tip. Under the pointer it is framed in the frame colour, else in
    // white.
    QImage picture;
    QColor pictureFrame;
    std::vector<MenuItemModel> submenu;
    // The key that does the same from the window, shown beside the entry and told to a reader.
    QKeySequence shortcut;

    bool IsSeparator() const { return id == 0 && text.isEmpty() && submenu.empty(); }
};

inline MenuItemModel MenuItem(int id, const QString& text) {
    MenuItemModel item;
    item.id = id;
    item.text = text;
    return item;
}
inline MenuItemModel MenuSeparator() {
    return MenuItemModel();
}

// Adds the items to a menu (a tray icon's menu is filled this way); each action's data is its id.
void FillMenu(QMenu& menu, const std::vector<MenuItemModel>& items);

// How a menu was asked for: a menu opened by a key shows its first entry chosen, as a desktop's
// menus do, so that a screen reader speaks it as the menu opens (nothing is spoken of a menu with
// no entry chosen) and Enter takes it.
enum class MenuOpenedBy { kPointer, kKeyboard };

// Opens the menu at a screen point and waits for the choice: the chosen id, 0 when the menu
// was closed without one. name: what a reader calls the menu (what it is the menu of); a menu
// without one is passed over, and a reader then says nothing of a menu opening.
int TrackMenuModel(const std::vector<MenuItemModel>& items, const QPoint& screenPoint,
                   QWidget* parent, MenuOpenedBy openedBy = MenuOpenedBy::kPointer,
                   const QString& name = QString());
