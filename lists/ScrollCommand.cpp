/*
 * Computes where a scroll-bar code moves a position, and how many line steps a wheel delta gives.
 */
#include "lists/ScrollCommand.h"

#include <algorithm>

#include "controls/CXeScrollBarBase.h"

int NextScrollPosition(int code, int position, int minimum, int limit, int lineStep, int page,
                       int trackPosition) {
    // A limit below the minimum is raised to it, so clamp never gets a reversed range.
    limit = std::max(limit, minimum);
    int next = position;
    switch (code) {
        case SB_LINEUP:
            // A line or page move starts only when the position is not yet at that end; an
            // overshoot is clamped, so position 10 with a page of 50 goes to the minimum of 0.
            if (position > minimum) {
                next = position - lineStep;
            }
            break;
        case SB_LINEDOWN:
            if (position < limit) {
                next = position + lineStep;
            }
            break;
        case SB_PAGEUP:
            if (position > minimum) {
                next = position - page;
            }
            break;
        case SB_PAGEDOWN:
            if (position < limit) {
                next = position + page;
            }
            break;
        case SB_TOP:
            next = minimum;
            break;
        case SB_BOTTOM:
            next = limit;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            next = trackPosition;
            break;
        default:
            // Unknown codes, end-scroll among them, return the position without clamping.
            return position;
    }
    return std::clamp(next, minimum, limit);
}

int WheelLines(int delta) {
    // Integer division truncates toward zero: 240 gives 2, -119 gives 0.
    return delta / 120;
}
