#pragma once

#include <optional>
#include <string>

#include "profile/ProgKeyList.h"

// Whether the phone pane takes a dialled text for a service code rather than a number: it begins
// with "*".
bool IsServiceCodeText(const std::string& dialled);

// The operator's service that dialling the text would run, as the phone pane takes it: the name of
// the key whose code the text is, or whose listen-in, whisper or barge-in code begins it (the last
// such key decides, as it decides the monitoring mode); an empty name for a service code of no key
// of hers. Nothing for a text that is dialled as a number. A key's code needs no "*" to be hers:
// one that is exactly the text is named all the same.
std::optional<std::string> ServiceOfDialled(const ProgKeyList& keys, const std::string& dialled);
