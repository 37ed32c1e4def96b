#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "calls/WatchLines.h"
#include "calls/WatchSubscriptions.h"
#include "calls/WatchedPhoneEvents.h"
#include "messages/subscription/DialogInfo.h"
#include "watch/WatchExtension.h"

class CallManagerState;
class ExtensionIndex;
struct ExtListEvent;
class HUDExtension;
class HudConfig;
class HudLine;
struct ExtListEntry;
struct Message;
struct PresenceItem;
struct WatchedPhone;

// The operator's line and what the console watches on the exchange: the registration that waits
// for the extension list, the subscriptions (extension list, voice mail, call records, and the
// dialogs and presence of every watched extension), the phones of the line, and the events that
// arrive on those subscriptions. A part of the call manager, on its GUI thread only; it reaches
// the panes, the settings and the event requests through the state the manager shares with it.
// It keeps the lines in WatchLines and the watched extensions' subscriptions in
// WatchSubscriptions, and hands the events that change a phone to WatchedPhoneEvents.
class WatchListRegistration {
public:
    explicit WatchListRegistration(CallManagerState& state);
    ~WatchListRegistration();
    WatchListRegistration(const WatchListRegistration&) = delete;
    WatchListRegistration& operator=(const WatchListRegistration&) = delete;

    // RegistrationState: 0 none, 1 waiting for the extension list, 2 extension list received.
    int32_t State() const { return registrationState_; }
    uint64_t ExtListSubscription() const { return extListSubscription_; }
    uint64_t VoiceMailSubscription() const { return voiceMailSubscription_; }
    // Subscription id to extension, for dialogs and for presence of the watched extensions.
    const std::map<uint64_t, std::string>& DialogSubscriptions() const {
        return subscriptions_.Dialogs();
    }
    const std::map<uint64_t, std::string>& PresenceSubscriptions() const {
        return subscriptions_.Presence();
    }
    // How many extensions, of the exchange's lists, the settings or the watch list, were looked
    // at or up to take the exchange's extension lists so far: what taking them has cost. The
    // cost of one entry must not grow with the extensions already known.
    uint64_t ExtensionsExamined() const { return examined_; }

    // 1 when line 0 is registered or waiting for the extension list, 0 when not possible.
    int Register();
    // 1 when something was registered (and is now cancelled), else 0.
    int Unregister();
    // 1, or 0 without line 0. The own phone and its card are made at once; the other watched
    // extensions' phones, cards and subscriptions kRegisterSlice at a time, the first slice at
    // once and each further one in a turn of its own (the manager's timer runs
    // RegisterPendingWatch), so that a watch list of thousands never holds the window for
    // more than a slice. The listeners hear of the registration once the last slice is made.
    int RegisterWatchExtensions();
    void RegisterPendingWatch();
    // Watched extensions of the registration are still to be made.
    bool IsRegisteringWatch() const { return nextWatch_ < pendingWatch_.size(); }
    static constexpr size_t kRegisterSlice = 100;
    // The extension list did not come in time: the link is ended as lost, and reconnected.
    void OnExtListTimeout();
    // Takes the list over and keeps it until ReleaseTakenList, which a timer of the manager runs
    // in later turns: a list of 50,000 costs freeing more than taking it, so it is freed
    // kReleaseSlice entries a turn. A list that comes meanwhile frees what is left at once.
    void OnExtList(Message& message);
    void ReleaseTakenList();
    static constexpr size_t kReleaseSlice = 5000;
    // An extension list on the own subscription: the first one registers the watch list, later
    // ones update it.
    void OnNotifyExtList(int32_t lineId, const std::vector<ExtListEntry>& entries);
    // prepared: the entries made into the exchange's extensions where the list arrived
    // (ExtListEvent), taken from; without them the entries are made here.
    void UpdateExtensionList(const std::vector<ExtListEntry>& entries,
                             std::vector<HUDExtension>* prepared = nullptr);
    // The exchange's answer to one of the subscriptions.
    void OnSubscribed(Message& message);
    // Subscribes the phone's dialogs and, with presence, its presence.
    void SubscribePhone(WatchedPhone& phone, bool presence);
    // The settings' watch list changed while connected: subscribes what was added, cancels what
    // was dropped.
    void OnSynchronize(const HudConfig& oldConfig, const HudConfig& newConfig);
    // The phone is destroyed; the reference must not be used afterwards.
    void RemovePhone(WatchedPhone& phone);
    void RenameCard(WatchedPhone& phone, const std::string& name, bool restore);
    HudLine* FindLine(int32_t lineId);
    int RemoveOwnLine();
    // The phone of an extension on a line: the own phone for the line's own extension.
    static WatchedPhone* FindLinePhone(HudLine& line, const std::string& extension) {
        return WatchLines::FindLinePhone(line, extension);
    }

    // ---- events of the watched extensions ----
    void OnDialog(Message& message);
    // Spelt, as its line in the log is ("[CM] OnDliagInfoNotify error"), as the console has always
    // named it: the log's readers search for that name.
    void OnDliagInfoNotify(int32_t lineId, const std::string& extension,
                           const std::vector<DialogInfo>& dialogs);
    void OnPresence(Message& message);
    void OnPresenceChanged(int32_t lineId, const std::string& extension,
                           const std::vector<PresenceItem>& items);
    void OnCustomStatus(Message& message);
    // The exchange's presence statuses were loaded: the own card looks its status up again.
    void OnPresenceStatusesLoaded();
    // After each change of the calls: the phones whose calls the operator now holds aside, or
    // no longer does, are marked and their cards laid out again. The call table is looked at
    // once here, never by a card.
    void FollowHeldAside();

private:
    // The first list or an update; prepared: the entries already made into the exchange's
    // extensions (ExtListEvent), taken over, or null to make them here.
    void TakeExtList(int32_t lineId, const std::vector<ExtListEntry>& entries,
                     std::vector<HUDExtension>* prepared);
    // The extensions an updated list no longer carries (those directory did not find listed)
    // leave, each taking its card along when it is watched (changed is then set); how many left.
    size_t DropUnlisted(HudConfig& hud, HudLine& line, const ExtensionIndex& directory,
                        const std::unordered_map<std::string, WatchExtension*>& watchedByNumber,
                        bool& changed);

    CallManagerState& state_;
    int32_t registrationState_ = 0;
    bool imHandling_ = false;
    uint64_t extListSubscription_ = 0;
    uint64_t voiceMailSubscription_ = 0;
    uint64_t cdrSubscription_ = 0;
    uint64_t examined_ = 0;
    std::unique_ptr<ExtListEvent> taken_;
    // The watched extensions still to be made, from nextWatch_ on.
    std::vector<WatchExtension> pendingWatch_;
    size_t nextWatch_ = 0;
    WatchSubscriptions subscriptions_;
    WatchLines lines_;
    WatchedPhoneEvents events_;
};
