/*
 * Tells which of the operator's programmed keys a dialled text would run: first by a key code
 * equal to the whole text, then, for a text starting with "*", by the monitoring code that begins
 * it.
 */
#include "calls/ServiceCode.h"

#include "calls/FeatureKeyName.h"

bool IsServiceCodeText(const std::string& dialled) {
    return !dialled.empty() && dialled.front() == '*';
}

std::optional<std::string> ServiceOfDialled(const ProgKeyList& keys, const std::string& dialled) {
    if (dialled.empty()) {
        return std::nullopt;
    }
    std::string name = FeatureKeyName(keys, dialled);
    if (!name.empty()) {
        return name;
    }
    if (!IsServiceCodeText(dialled)) {
        return std::nullopt;
    }
    // With no monitoring match the name stays empty, and the empty name is returned, not nothing.
    int mode = 0;
    if (keys.MatchMonitorCode(dialled, mode) != 0) {
        // Modes 1 to 3 are the keys of kinds listen in, whisper and barge in.
        constexpr int kFirstMonitorKind = ProgKeyList::kKindListenIn;
        for (const ProgKey& key : keys.keys) {
            if (key.kind == kFirstMonitorKind + mode - 1) {
                name = FeatureKeyName(key);
            }
        }
    }
    return name;
}
