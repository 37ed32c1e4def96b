/*
 * An application-wide key filter that hands plain Escape presses inside one window to the pop-up
 * dismissal of that window.
 */
#include "controls/PopupEscapeKey.h"

#include <QApplication>
#include <QKeyEvent>

#include "controls/CPopupInfoWnd.h"

PopupEscapeKey::PopupEscapeKey(QWidget& window) : QObject(&window), window_(&window) {
    qApp->installEventFilter(this);
}

PopupEscapeKey::~PopupEscapeKey() {
    qApp->removeEventFilter(this);
}

bool PopupEscapeKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !window_) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || widget == nullptr ||
        widget->window() != window_) {
        return false;
    }
    // The key is eaten only when this returns true; false lets it reach the focused control.
    return CPopupInfoWnd::DismissOwnedBy(*window_);
}
