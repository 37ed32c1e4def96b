/*
 * Gives Qt accessible interfaces for the console's own widget classes. One factory maps a class
 * name to the matching interface and passes every other name on to the history-list factory.
 * InstallViewsAccessibility registers that factory with Qt.
 */
#include "views/ViewsAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "views/CCardListCtrl.h"
#include "views/CHalyxCard.h"
#include "views/CHalyxContactsTreeCtrl.h"
#include "views/CIncomingAlertWnd.h"
#include "views/ContactsTreeAccessible.h"
#include "views/HistoryListAccessible.h"
#include "views/WatchCardAccessible.h"

namespace {

// Qt calls this with the object's class name, and each static cast relies on that name matching
// the object's class. The alert window gets no interface of its own, just the generic widget one
// with the alert-message role.
QAccessibleInterface* ViewsAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("CHalyxCard")) {
        return new WatchCardAccessible(static_cast<CHalyxCard*>(object));
    }
    if (className == QLatin1String("CIncomingAlertWnd")) {
        return new QAccessibleWidget(static_cast<CIncomingAlertWnd*>(object),
                                     QAccessible::AlertMessage);
    }
    if (className == QLatin1String("CCardListCtrl")) {
        return new CardListAccessible(static_cast<CCardListCtrl*>(object));
    }
    if (className == QLatin1String("CHalyxContactsTreeCtrl")) {
        return new ContactsTreeAccessible(static_cast<CHalyxContactsTreeCtrl*>(object));
    }
    return MakeHistoryListAccessible(className, object);
}

}  // namespace

void InstallViewsAccessibility() {
    // Qt keeps a factory once however often it is installed.
    QAccessible::installFactory(ViewsAccessibleFactory);
}
