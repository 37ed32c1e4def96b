/*
 * Turns a widget into the interface screen readers query: Qt hands the factory each object's class
 * name, the card, card list and contacts tree get their own interfaces by an exact name match, and
 * the history-list maker decides for every other name.
 */
#include "app/ViewsAccessibility.h"

#include <QAccessible>

#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/WatchCardAccessible.h"
#include "lists/CHalyxContactsTreeCtrl.h"
#include "lists/ContactsTreeAccessible.h"
#include "lists/HistoryListAccessible.h"

namespace {

QAccessibleInterface* ViewsAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("CHalyxCard")) {
        return new WatchCardAccessible(static_cast<CHalyxCard*>(object));
    }
    if (className == QLatin1String("CCardListCtrl")) {
        return new CardListAccessible(static_cast<CCardListCtrl*>(object));
    }
    if (className == QLatin1String("CHalyxContactsTreeCtrl")) {
        return new ContactsTreeAccessible(static_cast<CHalyxContactsTreeCtrl*>(object));
    }
    // Every name not matched above goes to this maker.
    return MakeHistoryListAccessible(className, object);
}

}  // namespace

void InstallViewsAccessibility() {
    // Qt keeps a factory once however often it is installed.
    QAccessible::installFactory(ViewsAccessibleFactory);
}
