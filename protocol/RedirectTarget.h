#pragma once

#include <string>
#include <vector>

#include "protocol/PartyInfo.h"

class XmlRpcValueArray;

// The label with which the exchange marks a redirect target that is a message taker.
inline constexpr char kMessageTakerMarker[] = "actor=\"msg-taker\"";

// Reads one redirect target text into a fresh party: a message-taker marker is removed together
// with the separator before it (there is none when the marker starts the text) and sets the
// message-taker flag; the rest is parsed as an address. False when the address does not parse.
bool ParseRedirectTarget(const std::string& text, PartyInfo& party);

// Appends the texts of the array's string elements in order; other elements are not targets.
void AppendTargetTexts(const XmlRpcValueArray* array, std::vector<std::string>& texts);
