#pragma once

#include <QApplication>
#include <algorithm>
#include <string>
#include <vector>

#include "alerts/CIncomingAlertWnd.h"

// The message alerts on the screen, as the operator sees them: the alert windows shown, from the
// lowest up (they stack upwards from the work area's corner).
inline std::vector<CIncomingAlertWnd*> ShownAlerts() {
    std::vector<CIncomingAlertWnd*> shown;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* alert = qobject_cast<CIncomingAlertWnd*>(top);
        if (alert != nullptr && alert->isVisible()) {
            shown.push_back(alert);
        }
    }
    std::sort(shown.begin(), shown.end(), [](const QWidget* a, const QWidget* b) {
        return a->geometry().bottom() > b->geometry().bottom();
    });
    return shown;
}

// Their titles, from the lowest up.
inline std::vector<std::string> ShownAlertTitles() {
    std::vector<std::string> titles;
    for (const CIncomingAlertWnd* alert : ShownAlerts()) {
        titles.push_back(alert->Title());
    }
    return titles;
}
