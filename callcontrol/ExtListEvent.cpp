/*
 * Turns the exchange's extension-list entries into the HUDExtension records kept for the
 * exchange's extensions. MakeHudExtensions skips entries with no extension number or of an
 * excluded type, and converts the rest one by one through MakeHudExtension, in list order.
 */
#include "callcontrol/ExtListEvent.h"

#include "callcontrol/DecodeHtmlEntities.h"
#include "watch/ExtensionType.h"

bool EntersExchangeExtensions(int32_t type) {
    return type != kExtPickup && type != kExtChatRoom && type != kExtRecordingBox &&
           type != kExtInstantConference;
}

HUDExtension MakeHudExtension(const ExtListEntry& entry) {
    HUDExtension extension;
    // The result of DecodeHtmlEntities is ignored. When the decoded text is empty, name receives
    // the raw display unchanged, while display always keeps the raw text.
    DecodeHtmlEntities(entry.display, extension.name);
    extension.display = entry.display;
    extension.extension = entry.ext;
    extension.sipAddress = entry.sipAddress;
    // This call runs after sipAddress is assigned, because the user part is taken from it.
    extension.SetUserFromSipAddress();
    extension.line = entry.line;
    extension.type = entry.type;
    return extension;
}

std::vector<HUDExtension> MakeHudExtensions(const std::vector<ExtListEntry>& entries) {
    std::vector<HUDExtension> extensions;
    extensions.reserve(entries.size());
    for (const ExtListEntry& entry : entries) {
        if (!entry.ext.empty() && EntersExchangeExtensions(entry.type)) {
            extensions.push_back(MakeHudExtension(entry));
        }
    }
    return extensions;
}
