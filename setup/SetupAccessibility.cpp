#include "setup/SetupAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "desktop/SpokenNotice.h"
#include "setup/CListCtrl_SortItems.h"
#include "setup/CPropertyPage.h"
#include "setup/ExtensionListAccessible.h"

namespace {

QAccessibleInterface* SetupAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("CPropertyPage")) {
        // A plain widget is a filler, which a reader passes over without a word.
        return new QAccessibleWidget(static_cast<CPropertyPage*>(object), QAccessible::Grouping);
    }
    if (className == QLatin1String("CListCtrl_SortItems")) {
        return new ExtensionListAccessible(static_cast<CListCtrl_SortItems*>(object));
    }
    return nullptr;
}

// The console's window, past every dialog on the way: a dialog opened from the sheet (the add
// dialog) belongs to a page, and a notice through the sheet named the sheet again.
QWidget* OutermostWindow(QWidget* from) {
    QWidget* window = from->window();
    for (QWidget* owner = window->parentWidget(); owner != nullptr;
         owner = window->parentWidget()) {
        window = owner->window();
    }
    return window;
}

}  // namespace

void InstallSetupAccessibility() {
    // Qt keeps a factory once however often it is installed.
    QAccessible::installFactory(SetupAccessibleFactory);
}

void AnnounceFromSettings(QWidget* from, const QString& text, const QString& detail) {
    if (from != nullptr) {
        SpokenNotice::Announce(OutermostWindow(from), text, detail);
    }
}

void AnnounceFromSettingsWithKeyboard(QWidget* from, const QString& text) {
    if (from != nullptr) {
        SpokenNotice::AnnounceWithKeyboard(OutermostWindow(from), text);
    }
}
