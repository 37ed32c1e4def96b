#include "calls/FeatureKeyName.h"

#include <cstdint>
#include <utility>

#include "platform/StringTable.h"

std::string FeatureKeyName(const ProgKey& key) {
    static constexpr std::pair<int, uint32_t> kNames[] = {
        {ProgKeyList::kKindDnd, 6300},      {ProgKeyList::kKindListenIn, 6301},
        {ProgKeyList::kKindWhisper, 6302},  {ProgKeyList::kKindBargeIn, 6303},
        {ProgKeyList::kKindCallPark, 6304}, {ProgKeyList::kKindVoiceMail, 6305},
    };
    for (const auto& [kind, id] : kNames) {
        if (kind == key.kind) {
            return strings::Load(id);
        }
    }
    return key.name;
}

std::string FeatureKeyName(const ProgKeyList& keys, const std::string& code) {
    for (const ProgKey& key : keys.keys) {
        if (key.code == code) {
            return FeatureKeyName(key);
        }
    }
    return {};
}
