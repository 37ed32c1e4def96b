#pragma once

#include <string>

// A custom online status an extension set at the exchange.
struct CustomStatusEvent {
    std::string extension;
    std::string status;
    std::string note;
};
