/*
 * Clears a drag record and sets its drop target from a window's geometry.
 */
#include "frame/DockDragState.h"

void DockDragState::Reset() {
    draggedRect = QRect();
    dragged = nullptr;
    targetRect = QRect();
    target = nullptr;
}

void DockDragState::SetDropTarget(QWidget* window) {
    target = window;
    targetRect = window != nullptr ? window->geometry() : QRect();
}
