#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The n-th call record of a flood, as the exchange sends it on the console's call-record
// subscription: "Caller n" (at extension 300000 + n % 90000) called the operator (200), every
// third call missed, n seconds after a fixed start, n % 300 seconds long.
inline nlohmann::json CallRecordNotice(const std::string& subscription, int n) {
    return {{"method", "Services.CallProcessingService.cdrarrived"},
            {"params", nlohmann::json::array(
                           {subscription,
                            n % 3 == 0 ? 2 : 1,
                            {{"FromType", 0},
                             {"From", "\"Caller " + std::to_string(n) + "\" " +
                                          std::to_string(300000 + n % 90000) + "@127.0.0.1"},
                             {"ToType", 0},
                             {"To", "\"Operator\" 200"},
                             {"Start Time", std::to_string(1797186400 + n)},
                             {"Duration", n % 300},
                             {"CallGUID", "guid-" + std::to_string(n)},
                             {"Details", ""},
                             {"CIRCaller", false}}})}};
}
