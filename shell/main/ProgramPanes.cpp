#include "shell/main/ProgramPanes.h"

PaneFactory ProgramPanes() {
    PaneFactory panes;
    // Each pane class sets its maker here, for instance:
    //   panes.dialer = [](CMainFrame& frame) { return std::make_unique<CHalyxDialer>(frame); };
    // A kind without a maker shows a plain pane.
    return panes;
}
