/*
 * Gives the font-based measurer its line height from the font's metrics.
 */
#include "controls/TextMeasurer.h"

int FontTextMeasurer::LineHeight() const {
    return metrics_.height();
}
