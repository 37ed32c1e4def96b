#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "messages/subscription/ExtListEntry.h"
#include "watch/HUDExtension.h"

// The exchange's extension list of one notification, in order.
struct ExtListEvent {
    std::vector<ExtListEntry> entries;
    // The entries as the settings keep the exchange's extensions (MakeHudExtensions), made where
    // the list arrived, on the network thread: the GUI thread only takes them over. None when
    // the list was not prepared.
    std::optional<std::vector<HUDExtension>> extensions;
};

// Whether an extension of that type enters the exchange's extensions: pickup groups, chat rooms,
// recording boxes and instant conferences never do.
bool EntersExchangeExtensions(int32_t type);
// An entry as the exchange's extensions keep it: its display name decoded, the user part of its
// SIP address taken out.
HUDExtension MakeHudExtension(const ExtListEntry& entry);
// Every entry with an extension number whose type enters, in list order.
std::vector<HUDExtension> MakeHudExtensions(const std::vector<ExtListEntry>& entries);
