/*
 * Names a feature key by looking its kind up in a fixed table of string-table ids, falling back on
 * the key's stored name. The second overload finds the first key with the given code and names it.
 */
#include "calls/FeatureKeyName.h"

#include <cstdint>
#include <utility>

#include "platform/StringTable.h"

std::string FeatureKeyName(const ProgKey& key) {
    static constexpr std::pair<int, StringId> kNames[] = {
        {ProgKeyList::kKindDnd, StringId::kDoNotDisturbKey},
        {ProgKeyList::kKindListenIn, StringId::kListenInKey},
        {ProgKeyList::kKindWhisper, StringId::kWhisperKey},
        {ProgKeyList::kKindBargeIn, StringId::kBargeInKey},
        {ProgKeyList::kKindCallPark, StringId::kCallParkKey},
        {ProgKeyList::kKindVoiceMail, StringId::kVoiceMailKey},
    };
    for (const auto& [kind, id] : kNames) {
        if (kind == key.kind) {
            return strings::Load(id);
        }
    }
    // Kinds the table does not list keep the name stored with the key.
    return key.name;
}

std::string FeatureKeyName(const ProgKeyList& keys, const std::string& code) {
    for (const ProgKey& key : keys.keys) {
        if (key.code == code) {
            return FeatureKeyName(key);
        }
    }
    // An empty string tells the caller that no key has the code.
    return {};
}
