#pragma once

// How a skinned scroll bar beside an owner-drawn list is set up for the list's content.
struct ScrollRange {
    bool visible = false;  // false: the bar is hidden and its position goes back to 0
    int maximum = 0;       // the range is 0 to maximum
    int page = 0;          // the client height
};

// The range for content of contentHeight pixels in a client clientHeight pixels high, made of
// rows of step pixels. A last partial row of more than half a step gets one more pixel, so the
// bar can still reach it. The history lists hide the bar when the content fits exactly; the
// contacts tree only when the client is strictly higher (showWhenEqual).
ScrollRange ComputeScrollRange(int clientHeight, int contentHeight, int step, bool showWhenEqual);
