#pragma once

#include <string>

#include "platform/TargetHandle.h"

// Hands a number to the dialer and then to the messenger through the main window (the contract
// of every list and the contacts tree on a double-click). An empty number is not sent.
void HandOverNumber(const TargetHandle& mainWindow, const std::string& number);

// Has the main window call the number through the dialer, with its dial rules, as a double-click
// on an idle card calls its extension (Return on a list's row). An empty number is not sent.
void CallNumber(const TargetHandle& mainWindow, const std::string& number);
