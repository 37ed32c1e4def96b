#pragma once

#include <cstdint>
#include <string>

#include "watch/PhoneState.h"

// One current call of a watched extension, made from the exchange's dialog records.
struct WatchCallInfo {
    uint64_t callId = 0;
    std::string displayName;  // the remote party's display name, entities decoded
    std::string remoteParty;
    std::string localParty;
    int64_t created = 0;    // seconds since 1970: when the console first saw the call
    int64_t talkStart = 0;  // seconds since 1970: when it was answered; 0 before
    int32_t active = 0;
    PhoneState state = kPhoneIdle;
    int32_t dialogState = 5;
    int32_t direction = 2;
    int32_t callState = 0;
};
