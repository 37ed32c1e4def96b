/*
 * Turns a scroll-bar notification into the list's next position, and a wheel delta into whole line
 * steps. Both results depend only on the arguments.
 */
#include "views/ScrollCommand.h"

#include <algorithm>

int NextScrollPosition(int code, int position, int minimum, int limit, int lineStep, int page,
                       int trackPosition) {
    // std::clamp needs a low end no greater than its high end, so a limit below the minimum is
    // raised to it first: minimum 0 and limit -3 keep the bar at 0.
    limit = std::max(limit, minimum);
    int next = position;
    switch (code) {
        case ScrollCodes::kLineUp:
            // A step may overshoot, and the clamp at the end catches it: line up from 2 with a
            // step of 5 gives -3, which ends as minimum 0.
            if (position > minimum) {
                next = position - lineStep;
            }
            break;
        case ScrollCodes::kLineDown:
            if (position < limit) {
                next = position + lineStep;
            }
            break;
        case ScrollCodes::kPageUp:
            if (position > minimum) {
                next = position - page;
            }
            break;
        case ScrollCodes::kPageDown:
            if (position < limit) {
                next = position + page;
            }
            break;
        case ScrollCodes::kTop:
            next = minimum;
            break;
        case ScrollCodes::kBottom:
            next = limit;
            break;
        case ScrollCodes::kThumbPosition:
        case ScrollCodes::kThumbTrack:
            next = trackPosition;
            break;
        default:
            return position;
    }
    return std::clamp(next, minimum, limit);
}

int WheelLines(int delta) {
    // Integer division truncates towards zero, so 119 and -119 both give 0, 240 gives 2 and -360
    // gives -3.
    return delta / 120;
}
