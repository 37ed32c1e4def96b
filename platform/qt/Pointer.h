#pragma once

#include <QPoint>
#include <optional>

// Where the mouse pointer is on the screen. The windows that follow the pointer read it here
// rather than from QCursor, so a test can put the pointer anywhere, jumps included: a platform
// without a pointer of its own (offscreen) moves no real one. GUI thread.
namespace Pointer {

QPoint Position();

// From now on Position answers this point; none gives the real pointer back. For tests.
void PlaceForTests(std::optional<QPoint> position);

}  // namespace Pointer
