#pragma once

#include "frame/PaneFactory.h"

// The program's pane classes: the one place where each folder's pane joins the main frame.
PaneFactory ProgramPanes();
