#pragma once

#include "controls/ControlsAccessible.h"

class CHalyxSplitter;

// The bar between two panes as a screen reader reads it: a splitter whose value is where it
// stands in its range (its left edge, or its top for a horizontal bar); a value set from outside
// moves it there and lays the panes out again, as a drag does.
class SplitterAccessible final : public ValueControlAccessible {
public:
    explicit SplitterAccessible(CHalyxSplitter* splitter);

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;

private:
    CHalyxSplitter& Splitter() const;
};
