#include "controls/MenuModel.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidgetAction>
#include <vector>

#include "controls/KeyNames.h"
#include "controls/MenuEntryAccessible.h"
#include "controls/PlainToolTip.h"

namespace {

// A menu entry drawn as its picture. A click chooses it as a click on a text entry would: the
// action is triggered and the menus it sits in close.
class PictureMenuItem : public QWidget {
public:
    PictureMenuItem(QWidgetAction* action, const MenuItemModel& item, QWidget* parent)
        : QWidget(parent), action_(action), picture_(item.picture), frame_(item.pictureFrame) {
        setFixedSize(picture_.deviceIndependentSize().toSize() + QSize(2, 2));
        setMouseTracking(true);
        setAccessibleName(item.text);
        // A picture entry is one of the console's own (a colour), named in its words.
        setToolTip(PlainToolTip(OwnText(item.text)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawImage(QPoint(1, 1), picture_);
        painter.setPen(hovered_ ? frame_ : QColor(Qt::white));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void enterEvent(QEnterEvent*) override {
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        hovered_ = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
            return;
        }
        action_->trigger();
        for (QWidget* menu = parentWidget(); qobject_cast<QMenu*>(menu) != nullptr;
             menu = menu->parentWidget()) {
            menu->close();
        }
    }

private:
    QWidgetAction* action_;
    QImage picture_;
    QColor frame_;
    bool hovered_ = false;
};

// A submenu with a default entry (the current one of a choice, as the current status) opens by
// key with that entry chosen, so that a reader says the current choice first. Qt chooses the
// first entry it can choose right after this runs, and tells a reader of it at once: the entries
// above the default one are not choosable for that moment, and are again once the key is done.
void OpenAtDefault(QMenu& menu) {
    QAction* current = menu.defaultAction();
    if (current == nullptr || !current->isEnabled() || !current->isVisible()) {
        return;
    }
    std::vector<QPointer<QAction>> above;
    for (QAction* action : menu.actions()) {
        if (action == current) {
            break;
        }
        if (!action->isSeparator() && action->isEnabled()) {
            action->setEnabled(false);
            above.emplace_back(action);
        }
    }
    if (!above.empty()) {
        QTimer::singleShot(0, &menu, [above] {
            for (const QPointer<QAction>& action : above) {
                if (action) {
                    action->setEnabled(true);
                }
            }
        });
    }
}

}  // namespace

void FillMenu(QMenu& menu, const std::vector<MenuItemModel>& items) {
    for (const MenuItemModel& item : items) {
        if (item.IsSeparator()) {
            menu.addSeparator();
        } else if (!item.picture.isNull() && item.submenu.empty()) {
            auto* action = new QWidgetAction(&menu);
            action->setText(item.text);
            action->setData(item.id);
            action->setDefaultWidget(new PictureMenuItem(action, item, &menu));
            menu.addAction(action);
        } else if (!item.submenu.empty()) {
            QMenu* submenu = menu.addMenu(item.text);
            submenu->menuAction()->setData(item.id);
            FillMenu(*submenu, item.submenu);
            if (submenu->defaultAction() != nullptr) {
                QObject::connect(submenu, &QMenu::aboutToShow, submenu,
                                 [submenu] { OpenAtDefault(*submenu); });
            }
        } else {
            // Made whole before the menu holds it: a reader's face of an entry is made once,
            // when the menu first tells of it, and a key set later would not be in it.
            // Qt draws a key beside an entry by its English name; the text after a tab is
            // drawn there instead, so the key is drawn in the operator's language.
            auto* action = new QAction(
                item.shortcut.isEmpty() ? item.text
                                        : item.text + QLatin1Char('\t') + KeyName(item.shortcut[0]),
                &menu);
            action->setData(item.id);
            action->setCheckable(item.checkable || item.checked);
            action->setChecked(item.checked);
            if (!item.stateWords.isEmpty()) {
                action->setProperty(kMenuEntryStateWords, item.stateWords);
            }
            action->setEnabled(item.enabled);
            if (!item.shortcut.isEmpty()) {
                // Shown and told only: the window's own key does the work, and a second key of
                // the same sequence would make both ambiguous.
                action->setShortcut(item.shortcut);
                action->setShortcutContext(Qt::WidgetShortcut);
                action->setShortcutVisibleInContextMenu(true);
            }
            menu.addAction(action);
            if (item.isDefault) {
                menu.setDefaultAction(action);
            }
        }
    }
}

int TrackMenuModel(const std::vector<MenuItemModel>& items, const QPoint& screenPoint,
                   QWidget* parent, MenuOpenedBy openedBy, const QString& name) {
    QMenu menu(parent);
    FillMenu(menu, items);
    menu.setAccessibleName(name);
    if (openedBy == MenuOpenedBy::kKeyboard) {
        // Chosen once the menu shows: a reader is told of an entry of a menu it can see.
        QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu] {
            QTimer::singleShot(0, &menu, [&menu] {
                if (!menu.isVisible() || menu.activeAction() != nullptr) {
                    return;
                }
                for (QAction* action : menu.actions()) {
                    if (!action->isSeparator() && action->isVisible() && action->isEnabled()) {
                        menu.setActiveAction(action);
                        return;
                    }
                }
            });
        });
    }
    // A picture entry closes the menus itself, so the choice comes as a triggered action.
    const QAction* triggered = nullptr;
    QObject::connect(&menu, &QMenu::triggered, &menu,
                     [&triggered](const QAction* action) { triggered = action; });
    const QAction* chosen = menu.exec(screenPoint);
    if (chosen == nullptr) {
        chosen = triggered;
    }
    return chosen != nullptr ? chosen->data().toInt() : 0;
}
