#pragma once

#include "store/Rect.h"

// Where one docked pane was and whether it was open.
struct PaneLayout {
    Rect rect;
    int index = 0;  // the pane's number, 0 to 7
    int site = -1;  // the docking site it occupies; -1 for none
    int active = 0;
    int on = 0;  // the pane is open

    bool operator==(const PaneLayout&) const = default;
};
