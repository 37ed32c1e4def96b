#pragma once

#include "start/CHalyxApp.h"

// Gives an application set-up the program's windows: the real panes, the card dialogs, the
// settings sheet, wizard and about box, and the update dialogs. halyx's main and the
// whole-program tests both build the console through this one function.
void WireProgram(CHalyxApp::Setup& setup);
