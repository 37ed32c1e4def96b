#pragma once

#include "controls/ShownString.h"

// The phone pane's status line as the frame uses it for a notice that has no tray to show it in:
// the notice shows there as it was prepared, never prepared again. GUI thread.
class StatusLine {
public:
    virtual ~StatusLine() = default;

    virtual void ShowNotice(const ShownString& text) = 0;
};
