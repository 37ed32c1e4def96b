/*
 * Keeps a window's control id as its Qt property "controlId", so any QWidget can carry one.
 */
#include "paneids/FrameIds.h"

#include <QVariant>
#include <QWidget>

int ControlIdOf(const QWidget* window) {
    return window != nullptr ? window->property("controlId").toInt() : 0;
}

void SetControlId(QWidget* window, int id) {
    window->setProperty("controlId", id);
}
