#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "router/NumberMode.h"

// What the main frame asks of the phone-control pane when it routes a request to it. GUI thread.
class RoutedDialer {
public:
    // The line state in which the pane takes calls.
    static constexpr int32_t kLineReady = 1;

    virtual ~RoutedDialer() = default;

    virtual int32_t LineStatus() const = 0;
    // Non-zero when the pane took the number (kShow only shows it).
    virtual int SetPhoneNumber(const std::string& number, const std::string& name,
                               NumberMode mode) = 0;
    virtual void MakeCall(int fromUser) = 0;
    virtual void CallEnteredNumber() = 0;
    // kind 1 listen in, 2 whisper, 3 barge in.
    virtual void MakeBargeinCall(const std::string& extension, int kind) = 0;
    virtual int32_t GetActiveGuiID() const = 0;
    // The operator's service the pane would run for the number handed in that mode: its name,
    // empty for a service code of no key of hers; nothing when the number is dialled as a number.
    virtual std::optional<std::string> ServiceOf(const std::string& number,
                                                 NumberMode mode) const = 0;
};
