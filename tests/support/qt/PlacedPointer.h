#pragma once

#include <QCursor>
#include <QPoint>
#include <optional>

#include "platform/qt/PointerSource.h"

// The pointer where a test puts it, jumps included; the real pointer until the test places it.
// Handed to the windows under test where they are made.
class PlacedPointer final : public PointerSource {
public:
    void At(const QPoint& screenPoint) { placed_ = screenPoint; }
    // The real pointer again.
    void Release() { placed_.reset(); }

    QPoint Position() const override { return placed_ ? *placed_ : QCursor::pos(); }

private:
    std::optional<QPoint> placed_;
};
