/*
 * An application-wide event filter that queues a call to set the transparent-for-input flag each
 * time a tool-tip window shows. The constructor installs the filter and the destructor removes it.
 * LetClicksThrough does the flag work and can also be called directly.
 */
#include "controls/TransparentTips.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

TransparentTips::TransparentTips(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

TransparentTips::~TransparentTips() {
    qApp->removeEventFilter(this);
}

void TransparentTips::LetClicksThrough(QWidget* tip) {
    if (tip == nullptr || tip->windowType() != Qt::ToolTip || !tip->isVisible()) {
        return;
    }
    QWindow* window = tip->windowHandle();
    if (window == nullptr) {
        return;
    }
    // A window that already carries the flag may have been mapped again since: set it anew so
    // that its input shape follows.
    if (window->flags().testFlag(Qt::WindowTransparentForInput)) {
        window->setFlag(Qt::WindowTransparentForInput, false);
    }
    window->setFlag(Qt::WindowTransparentForInput, true);
}

bool TransparentTips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->windowType() == Qt::ToolTip) {
            // The call runs from the event loop after the show has been handled. The QPointer
            // turns a tip destroyed in between into null, which LetClicksThrough ignores.
            QPointer<QWidget> tip(widget);
            QMetaObject::invokeMethod(
                this, [tip] { LetClicksThrough(tip.data()); }, Qt::QueuedConnection);
        }
    }
    // False lets every event still reach its receiver.
    return false;
}
