#pragma once

#include <string>

#include "router/NumberMode.h"

struct WatchCallInfo;
struct WatchedPhone;

// What the cards ask of the main frame. The phones are the call manager's; every reference is
// borrowed for the call only.
class CardRequests {
public:
    virtual ~CardRequests() = default;

    virtual void MakeCall(NumberMode mode, WatchedPhone& target) = 0;
    virtual void InterceptCall(const WatchCallInfo& call, WatchedPhone& phone) = 0;
    virtual void ParkOrPickup(WatchedPhone& target) = 0;
    // 0 listen in, 1 whisper, 2 barge in.
    virtual void BargeIn(int kind, WatchedPhone& phone) = 0;
    // Asked later, from the message loop: the card that asks is gone by then.
    virtual void RemoveCard(WatchedPhone& phone) = 0;
    // No name restores the exchange's name.
    virtual void RenameCard(const std::string* name, WatchedPhone& phone) = 0;
    virtual void SetOnlineStatus(const std::string& extension, const std::string& status) = 0;
    virtual void StatusTextChanged(const std::string& note, WatchedPhone& own) = 0;
    // Opens the messenger addressed to the extension, the keyboard in the message.
    virtual void SendMessage(WatchedPhone& phone) = 0;
};
