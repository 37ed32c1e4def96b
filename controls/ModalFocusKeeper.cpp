#include "controls/ModalFocusKeeper.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <algorithm>

ModalFocusKeeper::ModalFocusKeeper(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

ModalFocusKeeper::~ModalFocusKeeper() = default;

bool ModalFocusKeeper::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType()) {
        return false;
    }
    auto* window = static_cast<QWidget*>(watched);
    // A dialog beside the console's window (the key list) leaves the keyboard nowhere as a
    // question does when it closes.
    if (!window->isWindow() || (!window->isModal() && qobject_cast<QDialog*>(window) == nullptr)) {
        return false;
    }
    if (type == QEvent::Show) {
        // The window is not active yet: the focus is still where the operator left it.
        opened_.push_back({window, QApplication::focusWidget()});
        return false;
    }
    const auto found = std::find_if(opened_.begin(), opened_.end(),
                                    [window](const Opened& o) { return o.modal == window; });
    if (found == opened_.end()) {
        return false;
    }
    const QPointer<QWidget> focus = found->focus;
    opened_.erase(found);
    opened_.erase(std::remove_if(opened_.begin(), opened_.end(),
                                 [](const Opened& o) { return o.modal.isNull(); }),
                  opened_.end());
    // After the toolkit has done with the hidden window, and only where nothing took the keyboard:
    // a window that moved the focus itself when the question closed keeps it there.
    QTimer::singleShot(0, this, [this, focus] { GiveBack(focus); });
    return false;
}

void ModalFocusKeeper::GiveBack(QPointer<QWidget> focus) {
    if (focus.isNull() || !focus->isVisible()) {
        return;
    }
    QWidget* window = focus->window();
    // Another question still open keeps the keyboard; the window the dialog was opened from may
    // itself be modal (the settings, whose add dialog closed).
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != window) {
        return;
    }
    if (QApplication::activeWindow() == window && QApplication::focusWidget() != nullptr) {
        return;
    }
    window->activateWindow();
    if (window->focusWidget() == nullptr || !window->focusWidget()->isVisible()) {
        focus->setFocus(Qt::ActiveWindowFocusReason);
    } else {
        window->focusWidget()->setFocus(Qt::ActiveWindowFocusReason);
    }
}
