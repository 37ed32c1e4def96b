/*
 * Keeps two maps from subscription id to extension, one for dialog and one for presence
 * subscriptions, filled when Subscribe sends a request and emptied when a subscription is
 * cancelled or taken back. Subscribe sets the phone's answered flags before sending and clears
 * each flag only when the sender returns a nonzero id. Cancel and CancelAll send unsubscribes only
 * for phones whose subscribed flags are set, and Take removes an entry by id and hands its
 * extension back. Every request goes out through the sender held by the shared state.
 */
#include "calls/WatchSubscriptions.h"

#include <algorithm>
#include <utility>

#include "base/WriteLog.h"
#include "calls/CallManagerState.h"
#include "calls/EventRequests.h"
#include "calls/WatchLines.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"
#include "xmlrpc/AsciiCase.h"

void WatchSubscriptions::Subscribe(WatchedPhone& phone, bool presence) {
    // Set before sending: when the sender returns 0 no request went out, and the phone then counts
    // as answered instead of waiting for an answer that never comes.
    phone.dialogAnswered = 1;
    if (const uint64_t id = state_.EventRequestsSender().SubscribeDialog(phone.number)) {
        WriteLog("[CM] DLG Subscribe: %s [%llu]", phone.number.c_str(),
                 static_cast<unsigned long long>(id));
        phone.dialogAnswered = 0;
        dialogs_[id] = phone.number;
    }
    // Set even when presence is not asked for, so the phone never waits for a presence answer.
    phone.presenceAnswered = 1;
    if (!presence) {
        return;
    }
    if (const uint64_t id = state_.EventRequestsSender().SubscribePresence(phone.number)) {
        WriteLog("[CM] PRS Subscribe: %s [%llu]", phone.number.c_str(),
                 static_cast<unsigned long long>(id));
        phone.presenceAnswered = 0;
        presence_[id] = phone.number;
    }
}

void WatchSubscriptions::Cancel(const WatchedPhone& phone, const std::string& extension,
                                bool ignoreCase) {
    if (phone.dialogSubscribed != 0) {
        CancelIn(dialogs_, "DLG", extension, ignoreCase);
    }
    if (phone.presenceSubscribed != 0) {
        CancelIn(presence_, "PRS", extension, ignoreCase);
    }
}

// Only the first match is cancelled, which is the lowest id because std::map iterates by ascending
// key; other entries for the same extension stay in the map.
void WatchSubscriptions::CancelIn(Map& map, const char* kind, const std::string& extension,
                                  bool ignoreCase) {
    // The first subscription of the extension.
    auto found = std::find_if(map.begin(), map.end(), [&](const auto& entry) {
        return ignoreCase ? EqualsNoCase(entry.second, extension) : entry.second == extension;
    });
    if (found == map.end()) {
        return;
    }
    WriteLog("[CM] %s Unsubscribe: %s [%llu]", kind, extension.c_str(),
             static_cast<unsigned long long>(found->first));
    state_.EventRequestsSender().Unsubscribe(found->first);
    map.erase(found);
}

void WatchSubscriptions::CancelAll(HudLine& line) {
    EventRequests& requests = state_.EventRequestsSender();
    // An entry whose extension has no phone on the line, or whose phone is not subscribed, gets no
    // unsubscribe, but the clear below still drops it.
    for (const auto& [id, extension] : dialogs_) {
        WatchedPhone* phone = WatchLines::FindLinePhone(line, extension);
        if (phone != nullptr && phone->dialogSubscribed != 0) {
            WriteLog("[CM] DLG Unsubscribe: [%llu]", static_cast<unsigned long long>(id));
            requests.Unsubscribe(id);
        }
    }
    dialogs_.clear();
    for (const auto& [id, extension] : presence_) {
        WatchedPhone* phone = WatchLines::FindLinePhone(line, extension);
        if (phone != nullptr && phone->presenceSubscribed != 0) {
            WriteLog("[CM] PRS Unsubscribe: [%llu]", static_cast<unsigned long long>(id));
            requests.Unsubscribe(id);
        }
    }
    presence_.clear();
}

std::optional<std::string> WatchSubscriptions::TakeDialog(uint64_t id) {
    return Take(dialogs_, id);
}

std::optional<std::string> WatchSubscriptions::TakePresence(uint64_t id) {
    return Take(presence_, id);
}

std::optional<std::string> WatchSubscriptions::Take(Map& map, uint64_t id) {
    auto found = map.find(id);
    if (found == map.end()) {
        return std::nullopt;
    }
    // Moved out before the erase, which destroys the entry.
    std::string extension = std::move(found->second);
    map.erase(found);
    return extension;
}
