#pragma once

#include <QPoint>
#include <optional>

#include "platform/qt/Pointer.h"

// Puts the pointer the windows read where a test wants it, jumps included, and gives the real
// pointer back when the test ends.
class PlacedPointer {
public:
    PlacedPointer() = default;
    ~PlacedPointer() { Pointer::PlaceForTests(std::nullopt); }
    PlacedPointer(const PlacedPointer&) = delete;
    PlacedPointer& operator=(const PlacedPointer&) = delete;

    void At(const QPoint& screenPoint) { Pointer::PlaceForTests(screenPoint); }
};
