#pragma once

#include <string>

#include "platform/TargetHandle.h"

// Hands a number to the dialer and then to the messenger through the main window (the contract
// of every list and the contacts tree on a double-click). An empty number is not sent.
void HandOverNumber(const TargetHandle& mainWindow, const std::string& number);
