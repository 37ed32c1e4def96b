/*
 * Decides whether a list's scroll bar shows, and sets its page and maximum from the heights.
 */
#include "lists/ScrollRange.h"

ScrollRange ComputeScrollRange(int clientHeight, int contentHeight, int step, bool showWhenEqual) {
    ScrollRange range;
    const bool fits = showWhenEqual ? clientHeight > contentHeight : clientHeight >= contentHeight;
    if (fits) {
        return range;
    }
    range.visible = true;
    range.page = clientHeight;
    range.maximum = contentHeight;
    // With a step of 20, content of 155 leaves 15, more than 10, and gets a maximum of 156;
    // content of 150 leaves 10 and keeps 150.
    if (step > 0 && contentHeight % step > step / 2) {
        range.maximum = contentHeight + 1;
    }
    return range;
}
