#pragma once

#include <string>

#include "protocol/PartyInfo.h"

class XmlRpcMethod;

// Reads a party of a notification the exchange sent (PartyInfo::Parse). A notification whose
// party cannot be read goes no further; the log then says which one and what of it, so that the
// exchange is never left unheard without a word. Any thread.
bool ParseArrivedParty(PartyInfo& party, const std::string& text, const XmlRpcMethod& arrived,
                       const char* member);
