#pragma once

#include <cstdint>
#include <string>

// What the watch model reads of one dialog record of the exchange. The call layer fills it from
// the dialog notification; remoteDisplayName arrives with its character entities already
// decoded, so the model needs nothing of the protocol or the decoder.
struct WatchDialog {
    uint64_t callId = 0;
    int32_t direction = 2;
    int32_t dialogState = 5;
    int32_t callState = 0;
    std::string localUser;
    std::string localHost;
    std::string localPort;
    std::string remoteDisplayName;
    std::string remoteUser;
    std::string remoteHost;
    std::string remotePort;
};
