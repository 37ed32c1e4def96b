/*
 * Shows a CHalyxSplitter to screen readers as a value control. Its value is the splitter's
 * position, and its bounds come from the splitter's movement range.
 */
#include "frame/SplitterAccessible.h"

#include <algorithm>

#include "frame/CHalyxSplitter.h"

SplitterAccessible::SplitterAccessible(CHalyxSplitter* splitter)
    : ValueControlAccessible(splitter, QAccessible::Splitter) {}

CHalyxSplitter& SplitterAccessible::Splitter() const {
    return *static_cast<CHalyxSplitter*>(widget());
}

QVariant SplitterAccessible::currentValue() const {
    return Splitter().Position();
}

void SplitterAccessible::setCurrentValue(const QVariant& value) {
    bool number = false;
    const int position = value.toInt(&number);
    // A value that isn't a whole number is ignored.
    if (number) {
        Splitter().MoveTo(position);
    }
}

QVariant SplitterAccessible::maximumValue() const {
    const Rect& range = Splitter().Range();
    // A horizontal bar's top can go no lower than the range bottom less its own height. The result
    // never falls below the minimum, so a narrow range reads as one value.
    const int highest = Splitter().Orientation() == CHalyxSplitter::kHorizontal
                            ? range.bottom - Splitter().height()
                            : range.right;
    return std::max(highest, minimumValue().toInt());
}

QVariant SplitterAccessible::minimumValue() const {
    const Rect& range = Splitter().Range();
    return Splitter().Orientation() == CHalyxSplitter::kHorizontal ? range.top : range.left;
}
