#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Message.h"
#include "router/NumberMode.h"

class RoutedCalls;
class RoutedDialer;
class RouterWindows;
struct VoiceMessage;
struct WatchedPhone;

// The main frame's router: the requests of the panes, cards, lists and alerts reach the dialer,
// another pane or the call manager through it, and only while the console is connected and the
// dialer ready where the request needs the exchange. Each request has its typed form and its
// main-frame message. GUI thread only.
class MainFrameRouter {
public:
    MainFrameRouter(RoutedCalls& calls, RouterWindows& windows);

    // Handles one main-frame message; handled tells whether the code was one of the router's.
    int64_t Route(Message& message, bool& handled);

    // The requests that dial a number from outside (a list's row, a card, a park orbit, a number
    // dropped or handed over) dial it only as a number: each passes the one check (Dialable).
    int64_t MakeCall(NumberMode mode, const std::string& number, const std::string& name);
    int64_t InterceptCall(uint64_t callId);
    int64_t ParkOrPickup(NumberMode mode, const WatchedPhone* phone);
    void RouteNumberToPane(const std::string& number, int controlId);
    void SetOnlineStatus(const std::string& extension, const std::string& status);
    void RemoveCard(const std::string& extension);
    void RenameCard(const std::string* name, WatchedPhone* phone);
    int64_t DeleteVoiceMail(const VoiceMessage* message);
    int64_t PlayVoiceMail(const VoiceMessage* message);
    void LoadSpeedDial();
    int64_t BargeIn(int kind, const WatchedPhone* phone);
    void VoiceMailDownloaded(int64_t messageId, int64_t failed, const std::string* failure);
    void StatusTextChanged(const std::string* text, WatchedPhone* own);
    void ShowMessenger(uint64_t messageId, int64_t lParam);
    // The operator asked to write to the number: the messenger opens (whatever else is open)
    // addressed to it, with the keyboard in the message.
    void WriteMessageTo(const std::string& number);
    // Connected, and the phone pane takes calls.
    bool IsDialerReady() const { return ReadyDialer() != nullptr; }

    // What the log writes of a number from outside: the number it dials, never the text as it
    // came, which may hold controls and direction marks.
    static std::string LoggedNumber(const std::string& received);

private:
    // The one check of a number from outside that the phone pane is to dial or take in the mode:
    // the number it dials, or nothing when it cannot be dialled as shown or the pane would run
    // one of the operator's service codes with it. The operator is told why.
    std::optional<std::string> Dialable(const std::string& received, NumberMode mode,
                                        const RoutedDialer& dialer);
    // The first half of that check, for a pane that dials nothing: the number as it would be
    // dialled; nothing when it cannot be dialled as shown, told when tell is set.
    std::optional<std::string> Shown(const std::string& received, bool tell);
    bool Connected() const;
    // Connected and the dialer's line ready: the dialer, else null.
    RoutedDialer* ReadyDialer() const;

    RoutedCalls& calls_;
    RouterWindows& windows_;
};
