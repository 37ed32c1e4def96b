#pragma once

#include <QPoint>

// Where the mouse pointer is on the screen. The windows that follow the pointer are handed a
// source and read it there rather than from QCursor, so a test can put the pointer anywhere,
// jumps included: a platform without a pointer of its own (offscreen) moves no real one. The
// program's windows read Screen(). GUI thread.
class PointerSource {
public:
    virtual ~PointerSource() = default;

    virtual QPoint Position() const = 0;

    // The real pointer.
    static const PointerSource& Screen();
};
