/*
 * Position answers the point set by PlaceForTests while there is one, else the real cursor; the
 * point is held in a function-local static.
 */
#include "platform/qt/Pointer.h"

#include <QCursor>

namespace {

std::optional<QPoint>& Placed() {
    static std::optional<QPoint> placed;
    return placed;
}

}  // namespace

namespace Pointer {

QPoint Position() {
    return Placed() ? *Placed() : QCursor::pos();
}

void PlaceForTests(std::optional<QPoint> position) {
    Placed() = position;
}

}  // namespace Pointer
