#pragma once

#include <string>
#include <vector>

#include "protocol/PartyInfo.h"

// Redirect targets as the exchange writes them: address texts, some labelled with the address
// parameter actor="msg-taker" (the message taker of the target).

// Parses one target into a fresh record: the marker, when present, sets the message-taker flag
// and is cut out together with the separator before it; the rest is parsed with PartyInfo::Parse.
// False when that fails.
bool ParseRedirectTarget(const std::string& text, PartyInfo& party);

// The targets that parse, in order; the others are left out.
PartyList ParseRedirectTargets(const std::vector<std::string>& texts);
