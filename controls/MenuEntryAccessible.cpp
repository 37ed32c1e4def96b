#include "controls/MenuEntryAccessible.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <memory>

#include "controls/KeyNames.h"

MenuEntryAccessible::MenuEntryAccessible(QAction* action) : action_(action) {}

QMenu* MenuEntryAccessible::Menu() const {
    if (!action_) {
        return nullptr;
    }
    for (QObject* owner : action_->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(owner)) {
            return menu;
        }
    }
    return nullptr;
}

bool MenuEntryAccessible::isValid() const {
    return action_ && Menu() != nullptr;
}

QObject* MenuEntryAccessible::object() const {
    return action_;
}

QAccessibleInterface* MenuEntryAccessible::parent() const {
    QMenu* menu = Menu();
    return menu != nullptr ? QAccessible::queryAccessibleInterface(menu) : nullptr;
}

QString MenuEntryAccessible::text(QAccessible::Text type) const {
    if (!action_) {
        return {};
    }
    if (type == QAccessible::Accelerator) {
        return KeyName(action_->shortcut()[0]);
    }
    if (type != QAccessible::Name) {
        return {};
    }
    // The text as drawn: a single '&' marks the mnemonic, a doubled one is drawn once.
    // The key drawn after a tab is told apart, as the entry's key.
    const QString shown = action_->text().section(QLatin1Char('\t'), 0, 0);
    QString name;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == QLatin1Char('&') && i + 1 < shown.size()) {
            ++i;
        }
        name += shown[i];
    }
    const QStringList words = action_->property(kMenuEntryStateWords).toStringList();
    const qsizetype word = action_->isChecked() ? 0 : 1;
    if (word < words.size() && !words[word].isEmpty()) {
        name += QStringLiteral(", ") + words[word];
    }
    return name;
}

QRect MenuEntryAccessible::rect() const {
    QMenu* menu = Menu();
    if (menu == nullptr) {
        return {};
    }
    const QRect place = menu->actionGeometry(action_);
    return QRect(menu->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::State MenuEntryAccessible::state() const {
    QAccessible::State state;
    QMenu* menu = Menu();
    if (!action_ || menu == nullptr) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.selectable = true;
    // An entry that is on or off is checkable while off too; one that only shows its key is not.
    state.checkable = action_->isCheckable() || action_->property(kMenuEntryStateWords).isValid();
    state.checked = action_->isChecked();
    state.disabled = !action_->isEnabled();
    state.invisible = !action_->isVisible() || !menu->isVisible();
    const bool current = menu->activeAction() == action_;
    state.focused = current;
    state.selected = current;
    state.hotTracked = current;
    return state;
}

void* MenuEntryAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
}

QStringList MenuEntryAccessible::actionNames() const {
    return action_ && action_->isEnabled() ? QStringList{pressAction()} : QStringList{};
}

void MenuEntryAccessible::doAction(const QString& actionName) {
    if (action_ && action_->isEnabled() && actionName == pressAction()) {
        action_->trigger();
    }
}

QStringList MenuEntryAccessible::keyBindingsForAction(const QString& actionName) const {
    if (!action_ || action_->shortcut().isEmpty() || actionName != pressAction()) {
        return {};
    }
    // The desktop's bridge hands a reader these joined by ';', and a reader takes three parts
    // as the entry's access key, its path of access keys, and the key that does it from the
    // window, which it speaks with the entry; a single part it takes for a path, which it
    // does not speak of a menu's entry.
    const QKeySequence mnemonic = QKeySequence::mnemonic(action_->text());
    return {mnemonic.isEmpty() ? QString()
                               : QKeySequence(mnemonic[0].key()).toString(QKeySequence::NativeText),
            QString(), KeyName(action_->shortcut()[0])};
}

QAccessibleInterface* MakeMenuEntryAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("QAction") || object == nullptr) {
        return nullptr;
    }
    auto* action = static_cast<QAction*>(object);
    if (!action->property(kMenuEntryStateWords).isValid() && action->shortcut().isEmpty()) {
        return nullptr;
    }
    auto entry = std::make_unique<MenuEntryAccessible>(action);
    return entry->isValid() ? entry.release() : nullptr;
}
