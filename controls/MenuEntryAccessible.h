#pragma once

#include <QAccessible>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QObject;

// The property of a menu's action that holds the words of its two states, the checked one first
// ("open", "closed"): a QStringList that FillMenu sets from the menu's model.
inline constexpr char kMenuEntryStateWords[] = "halyxStateWords";

// An entry of a menu that is either on or off (a pane open or closed) as a reader hears it. Qt
// gives a reader such an entry as a plain menu item, whose state a reader speaks only while it is
// checked: an entry that is off would be heard as its bare text, as one that does something. This
// one is named by its text and the words of its state ("Contacts, closed"), and keeps the checked
// state for whatever reads states. An entry that shows the key that does it from the window
// ("F1") has it told as its key binding, which Qt's own face gives in a form a reader does not
// speak. GUI thread.
class MenuEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuEntryAccessible(QAction* action);

    bool isValid() const override;
    QObject* object() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QMenu* Menu() const;

    QPointer<QAction> action_;
};

// Makes the face of a menu's action that has state words or shows a key (Qt's accessibility
// factory); null for any other object.
QAccessibleInterface* MakeMenuEntryAccessible(const QString& className, QObject* object);
