#pragma once

#include <string>

#include "protocol/PartyInfo.h"

// Address texts that some notifications write differently from PartyInfo::Format.

// By the given kind code: 0 "pbx:" + number (never with the display name), 1 the SIP merge of
// display name, number, host and remainder (empty when it cannot be joined), 2 "pstn:", 4 "ar:",
// 5 "vm:" + number and ";" + suffix when there is one, every other code "tel:" + number.
std::string AddressTextByKind(const PartyInfo& party, int kind);

// The SIP merge when the party has a SIP host, else "tel:" + number.
std::string SipOrTelAddressText(const PartyInfo& party);
