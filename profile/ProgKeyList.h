#pragma once

#include <string>
#include <vector>

#include "profile/ProgKey.h"

// The fixed feature codes of the exchange (do not disturb, monitoring, park, voice mail). Codes
// are compared exactly; the first key in list order answers unless said otherwise.
struct ProgKeyList {
    // Kinds of the keys.
    static constexpr int kKindDnd = 0;
    static constexpr int kKindListenIn = 2;
    static constexpr int kKindWhisper = 3;
    static constexpr int kKindBargeIn = 4;
    static constexpr int kKindCallPark = 6;
    static constexpr int kKindVoiceMail = 7;

    ProgKeyList() { SetDefaults(); }

    // The six keys of the exchange, in their fixed order.
    void SetDefaults();
    int IsFeatureCode(const std::string& text) const;
    int GetCodeByKind(int kind, std::string& code) const;
    int GetNameByCode(const std::string& code, std::string& name) const;
    int GetKindByCode(const std::string& code, int& kind) const;
    // For each key whose code begins the dialled text, kinds 2, 3, 4 give modes 1 (listen in),
    // 2 (whisper), 3 (barge in); the last such key decides. 1 when one matched.
    int MatchMonitorCode(const std::string& dialled, int& mode) const;

    std::vector<ProgKey> keys;
};
