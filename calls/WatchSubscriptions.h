#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class CallManagerState;
class HudLine;
struct WatchedPhone;

// The subscriptions to the dialogs and the presence of the watched extensions: which extension
// each subscription id is for, from the request to its cancelling. On the call manager's GUI
// thread only; the requests go out through the state the manager shares.
class WatchSubscriptions {
public:
    explicit WatchSubscriptions(CallManagerState& state) : state_(state) {}

    // Subscription id to extension.
    const std::map<uint64_t, std::string>& Dialogs() const { return dialogs_; }
    const std::map<uint64_t, std::string>& Presence() const { return presence_; }

    // Subscribes the phone's dialogs and, with presence, its presence; the phone is marked as
    // waiting for the exchange's answer to each subscription that went out.
    void Subscribe(WatchedPhone& phone, bool presence);
    // Cancels the subscriptions the exchange confirmed for the phone, found by the extension
    // (ignoreCase: compared ignoring case).
    void Cancel(const WatchedPhone& phone, const std::string& extension, bool ignoreCase);
    // Cancels every subscription the exchange confirmed for a phone of the line, and forgets
    // them all.
    void CancelAll(HudLine& line);
    // The extension of a subscription the exchange refused, which is forgotten.
    std::optional<std::string> TakeDialog(uint64_t id);
    std::optional<std::string> TakePresence(uint64_t id);

private:
    using Map = std::map<uint64_t, std::string>;
    void CancelIn(Map& map, const char* kind, const std::string& extension, bool ignoreCase);
    static std::optional<std::string> Take(Map& map, uint64_t id);

    CallManagerState& state_;
    Map dialogs_;
    Map presence_;
};
