#pragma once

#include <string>

struct PresenceStatusList;

// The position of the first configured presence status whose text equals text ignoring case;
// -1 when none does. The cards pick their presence icon by it.
int FindPresenceStatusIndex(const PresenceStatusList& list, const std::string& text);
