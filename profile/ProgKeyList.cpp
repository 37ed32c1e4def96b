/*
 * Holds the exchange's six default feature keys and answers lookups by code or kind with linear
 * scans in list order. Each lookup returns 1 and fills its out parameter on a hit, and returns 0
 * leaving it untouched otherwise.
 */
#include "profile/ProgKeyList.h"

void ProgKeyList::SetDefaults() {
    keys = {
        {"Do Not Disturb", "*72", "Set Dnd", kKindDnd},
        {"Listen in", "*91", "Listen in", kKindListenIn},
        {"Whisper", "*92", "Whisper", kKindWhisper},
        {"bargein", "*93", "Bargein", kKindBargeIn},
        {"Call Park", "*5", "Call Park", kKindCallPark},
        {"Voice Mail", "*0", "Voice Mail", kKindVoiceMail},
    };
}

int ProgKeyList::IsFeatureCode(const std::string& text) const {
    for (const ProgKey& key : keys) {
        if (key.code == text) {
            return 1;
        }
    }
    return 0;
}

int ProgKeyList::GetCodeByKind(int kind, std::string& code) const {
    for (const ProgKey& key : keys) {
        if (key.kind == kind) {
            code = key.code;
            return 1;
        }
    }
    return 0;
}

int ProgKeyList::GetNameByCode(const std::string& code, std::string& name) const {
    for (const ProgKey& key : keys) {
        if (key.code == code) {
            name = key.name;
            return 1;
        }
    }
    return 0;
}

int ProgKeyList::GetKindByCode(const std::string& code, int& kind) const {
    for (const ProgKey& key : keys) {
        if (key.code == code) {
            kind = key.kind;
            return 1;
        }
    }
    return 0;
}

// Example: "*92301" begins with "*92" (whisper), so mode becomes 2. "*501" begins with the park
// code, whose kind sets no mode, so it returns 0 and mode is untouched.
int ProgKeyList::MatchMonitorCode(const std::string& dialled, int& mode) const {
    int found = 0;
    for (const ProgKey& key : keys) {
        // Empty codes are skipped, because an empty prefix would begin every dialled text.
        if (key.code.empty() || dialled.compare(0, key.code.size(), key.code) != 0) {
            continue;
        }
        switch (key.kind) {
            case kKindListenIn:
                mode = 1;
                found = 1;
                break;
            case kKindWhisper:
                mode = 2;
                found = 1;
                break;
            case kKindBargeIn:
                mode = 3;
                found = 1;
                break;
            default:
                break;
        }
    }
    return found;
}
