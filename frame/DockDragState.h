#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

// A pane or card being dragged and the one it would be dropped on; rectangles in the parent's
// client coordinates. The frame keeps one for the panes, each card list one for its cards.
struct DockDragState {
    QRect draggedRect;
    QPointer<QWidget> dragged;
    int draggedSite = -1;
    QRect targetRect;
    QPointer<QWidget> target;
    int targetSite = -1;

    // Both rectangles empty and both windows none.
    void Reset();
    // The window and its rectangle in its parent's coordinates become the drop target.
    void SetDropTarget(QWidget* window);
};
