/*
 * Reports a line's height as the stored font metrics give it.
 */
#include "shell/TextMeasurer.h"

int FontTextMeasurer::LineHeight() const {
    return metrics_.height();
}
