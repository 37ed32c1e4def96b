/*
 * Routes main-frame messages to typed requests that reach the call manager, the phone-control pane
 * or other panes. Route decodes each message's code, mode and payload and calls one request
 * method. Requests that need the exchange first get a ready dialer from ReadyDialer, which needs
 * both a connection and a line-ready dialer. Every number from outside passes Shown and, when the
 * phone pane is to take it, Dialable, so the operator is told why it was not used. The messenger
 * requests weigh how many panes are open before opening the messenger pane.
 */
#include "router/MainFrameRouter.h"

#include "base/WriteLog.h"
#include "callcontrol/VoiceMessage.h"
#include "calls/FileViewServices.h"
#include "controls/ShownText.h"
#include "paneids/FrameIds.h"
#include "paneids/PaneKind.h"
#include "router/MainFrameMessages.h"
#include "router/RoutedCalls.h"
#include "router/RoutedDialer.h"
#include "router/RouterWindows.h"
#include "watch/WatchedPhone.h"

namespace {

// The messenger opens for an alert only while it finds a place among the docked panes.
constexpr int kMaxPanesForMessenger = kMaxOpenPanes - 1;

}  // namespace

MainFrameRouter::MainFrameRouter(RoutedCalls& calls, RouterWindows& windows)
    : calls_(calls), windows_(windows) {}

bool MainFrameRouter::Connected() const {
    return calls_.IsConnected();
}

RoutedDialer* MainFrameRouter::ReadyDialer() const {
    RoutedDialer* dialer = windows_.RoutingDialer();
    // All three must hold, so a dialer whose line is in any state other than kLineReady is treated
    // as absent.
    if (!Connected() || dialer == nullptr || dialer->LineStatus() != RoutedDialer::kLineReady) {
        return nullptr;
    }
    return dialer;
}

int64_t MainFrameRouter::Route(Message& message, bool& handled) {
    // Set up front so that every matched branch reports the message as taken; only the
    // fall-through at the end clears it.
    handled = true;
    // wParam is read as a mode for every code, but only the make-call and park-or-pickup branches
    // use it.
    const auto mode = static_cast<NumberMode>(static_cast<int>(message.wParam));
    WatchedPhone* phone = message.payload.Get<WatchedPhone>();
    const MessageCode code = message.code;
    if (code == WM_MF_MAKE_CALL) {
        // A watched phone in the payload wins and brings its display name; a bare string is the
        // fallback and dials with no name.
        if (phone != nullptr) {
            return MakeCall(mode, phone->number, phone->displayName);
        }
        const std::string* number = message.payload.Get<std::string>();
        // Returns 1 only when the payload yields neither a phone nor a string; every routed
        // outcome of MakeCall is 0.
        return number != nullptr ? MakeCall(mode, *number, std::string()) : 1;
    }
    if (code == WM_MF_INTERCEPT_CALL) {
        return InterceptCall(message.wParam);
    }
    if (code == WM_MF_PARK_OR_PICKUP) {
        return ParkOrPickup(mode, phone);
    }
    if (code == WM_MF_SET_PHONE_NUMBER) {
        if (const std::string* number = message.payload.Get<std::string>()) {
            // lParam carries the control id of the pane the number is meant for.
            RouteNumberToPane(*number, static_cast<int>(message.lParam));
        }
        return 0;
    }
    if (code == WM_MF_SET_ONLINE_STATUS) {
        const std::string* extension = message.header.Get<std::string>();
        const std::string* status = message.payload.Get<std::string>();
        if (extension != nullptr && status != nullptr) {
            SetOnlineStatus(*extension, *status);
        }
        return 0;
    }
    if (code == WM_MF_REMOVE_CARD) {
        if (const std::string* extension = message.payload.Get<std::string>()) {
            RemoveCard(*extension);
        }
        return 0;
    }
    if (code == WM_MF_RENAME_CARD) {
        // A missing header name is passed on as null, which RenameCard turns into a restore of the
        // card's name.
        RenameCard(message.header.Get<std::string>(), phone);
        return 0;
    }
    if (code == WM_MF_DELETE_VOICEMAIL) {
        return DeleteVoiceMail(message.payload.Get<VoiceMessage>());
    }
    if (code == WM_MF_PLAY_VOICEMAIL) {
        return PlayVoiceMail(message.payload.Get<VoiceMessage>());
    }
    if (code == WM_MF_LOAD_SPEED_DIAL) {
        LoadSpeedDial();
        return 0;
    }
    if (code == WM_MF_BARGE_IN) {
        // wParam is the zero-based kind; BargeIn shifts it to the dialer's one-based numbering.
        return BargeIn(static_cast<int>(message.wParam), phone);
    }
    if (code == WM_MF_VOICEMAIL_DOWNLOADED) {
        VoiceMailDownloaded(static_cast<int64_t>(message.wParam), message.lParam,
                            message.payload.Get<std::string>());
        return 0;
    }
    if (code == WM_MF_STATUS_TEXT_CHANGED) {
        StatusTextChanged(message.header.Get<std::string>(), phone);
        return 0;
    }
    if (code == WM_SHOW_MESSENGER) {
        ShowMessenger(message.wParam, message.lParam);
        return 0;
    }
    handled = false;
    return 0;
}

std::string MainFrameRouter::LoggedNumber(const std::string& received) {
    const std::optional<std::string> dialed = DialedNumber(received);
    // The placeholder keeps raw text that cannot be dialled out of the log.
    return dialed ? *dialed : std::string("(not dialable)");
}

std::optional<std::string> MainFrameRouter::Shown(const std::string& received, bool tell) {
    std::optional<std::string> dialed = DialedNumber(received);
    // When tell is false the refusal is silent, so a caller that tells on its own later does not
    // tell twice.
    if (!dialed && tell) {
        WriteLog("[MAIN] Not dialable: the number holds characters that are not dialled\n");
        windows_.TellNumberNotDialable(received);
    }
    return dialed;
}

std::optional<std::string> MainFrameRouter::Dialable(const std::string& received, NumberMode mode,
                                                     const RoutedDialer& dialer) {
    // The dial check runs first and tells on failure, so the service-code check below only ever
    // sees a number that can be dialled.
    std::optional<std::string> dialed = Shown(received, true);
    if (!dialed) {
        return std::nullopt;
    }
    // A number from outside never acts as the operator's own key: the exchange would run the
    // service (listen in, barge in, do not disturb) for whoever sent the number.
    if (const std::optional<std::string> service = dialer.ServiceOf(*dialed, mode)) {
        WriteLog("[MAIN] Not dialled: %s is a service code (%s)\n", dialed->c_str(),
                 service->empty() ? "no key of the operator's" : service->c_str());
        windows_.TellNumberIsServiceCode(*dialed, *service);
        return std::nullopt;
    }
    return dialed;
}

int64_t MainFrameRouter::MakeCall(NumberMode mode, const std::string& received,
                                  const std::string& name) {
    // The log line is written before the ready check, so refused attempts still appear in the log.
    WriteLog("[MAIN] Make Call: Target:%s param:%d\n", LoggedNumber(received).c_str(),
             static_cast<int>(mode));
    RoutedDialer* dialer = ReadyDialer();
    if (dialer == nullptr) {
        return 0;
    }
    const std::optional<std::string> number = Dialable(received, mode, *dialer);
    // A zero from SetPhoneNumber means the pane did not take the number, and nothing is dialled.
    if (!number || dialer->SetPhoneNumber(*number, name, mode) == 0) {
        return 0;
    }
    // As-is numbers are dialled straight from the pane's box; every other mode goes through the
    // pane's MakeCall, which applies the dial rules.
    if (mode == NumberMode::kDialAsIs) {
        dialer->CallEnteredNumber();
    } else {
        dialer->MakeCall(0);
    }
    return 0;
}

int64_t MainFrameRouter::InterceptCall(uint64_t callId) {
    WriteLog("[MAIN] Intercept Call: %llu\n", static_cast<unsigned long long>(callId));
    // The call id goes to the call manager, but only while a ready dialer shows the console can
    // take calls.
    if (ReadyDialer() != nullptr) {
        calls_.InterceptCall(callId);
    }
    return 0;
}

int64_t MainFrameRouter::ParkOrPickup(NumberMode mode, const WatchedPhone* phone) {
    if (phone == nullptr) {
        return 1;
    }
    // The card's call count picks the action: no calls means park the active call on this orbit,
    // any calls means pick one up from it.
    const bool park = phone->callCount == 0;
    const std::string logged = LoggedNumber(phone->number);
    WriteLog(park ? "Park Call: ext = %s\n" : "Pickup Call: ext = %s\n", logged.c_str());
    RoutedDialer* dialer = ReadyDialer();
    if (dialer == nullptr) {
        return 0;
    }
    // The orbit is dialled as it stands; the operator has been told why one is not.
    const std::optional<std::string> orbit =
        Dialable(phone->number, NumberMode::kDialAsIs, *dialer);
    if (!orbit) {
        return 0;
    }
    if (park) {
        const int32_t guiId = dialer->GetActiveGuiID();
        // The active call is identified by the dialer's GUI id; a zero result means the park
        // request did not go out.
        if (calls_.ParkCall(guiId, *orbit) == 0) {
            WriteLog("Park call failed: GuiID: %d Ext: %s\n", guiId, orbit->c_str());
            // The dialer warns the operator about a park that did not go out.
            return 1;
        }
        return 0;
    }
    // Pickup dials the orbit in the message's mode, but only once the pane has taken the number.
    if (dialer->SetPhoneNumber(*orbit, phone->displayName, mode) != 0) {
        dialer->CallEnteredNumber();
    }
    return 0;
}

void MainFrameRouter::RouteNumberToPane(const std::string& received, int controlId) {
    // A number handed over is called from the pane it lands in: it lands as it would be dialled,
    // and the phone pane takes none that it would run as one of the operator's services. The
    // messenger, which dials nothing, is handed it too and tells no second time.
    if (controlId == kIdMessenger) {
        const std::optional<std::string> number = Shown(received, false);
        // The messenger takes the number only while it shows; a hidden messenger drops it without
        // telling.
        if (number && windows_.IsPaneVisible(kIdMessenger)) {
            windows_.SetPaneNumber(kIdMessenger, *number, NumberMode::kShow);
        }
        return;
    }
    // A request aimed at the dialer goes to it; any other target is replaced by the last active
    // pane, which may still turn out to be the dialer.
    const int pane = controlId == kIdDialer ? kIdDialer : windows_.LastActivePaneId();
    if (pane == kIdDialer) {
        RoutedDialer* dialer = ReadyDialer();
        // The visibility check applies only when the dialer was named directly; a dialer reached
        // as the last active pane takes the number even while hidden.
        if (dialer == nullptr || (controlId == kIdDialer && !windows_.IsPaneVisible(kIdDialer))) {
            return;
        }
        if (const std::optional<std::string> number =
                Dialable(received, NumberMode::kShow, *dialer)) {
            dialer->SetPhoneNumber(*number, std::string(), NumberMode::kShow);
        }
        return;
    }
    const std::optional<std::string> number = Shown(received, true);
    // A last active pane id of 0 means there is none, so the number goes nowhere after the dial
    // check has already told the operator.
    if (number && Connected() && pane != 0) {
        windows_.SetPaneNumber(pane, *number, NumberMode::kShow);
    }
}

void MainFrameRouter::SetOnlineStatus(const std::string& extension, const std::string& status) {
    if (Connected()) {
        calls_.UpdateOnlineStatus(extension, status);
    }
}

void MainFrameRouter::RemoveCard(const std::string& extension) {
    calls_.RemovePhone(extension);
}

void MainFrameRouter::RenameCard(const std::string* name, WatchedPhone* phone) {
    if (phone != nullptr) {
        // A null name passes an empty name with restore set. A given name, even an empty one, is
        // applied with restore cleared.
        calls_.RenameCard(*phone, name != nullptr ? *name : std::string(), name == nullptr);
    }
}

int64_t MainFrameRouter::DeleteVoiceMail(const VoiceMessage* message) {
    // 1 only when a message was given and the call manager reports success; a null message gives 0
    // without a call.
    return message != nullptr && calls_.DeleteVoiceMailFile(*message) ? 1 : 0;
}

int64_t MainFrameRouter::PlayVoiceMail(const VoiceMessage* message) {
    return message != nullptr && calls_.PlayVoiceMailFile(*message) ? 1 : 0;
}

void MainFrameRouter::LoadSpeedDial() {
    calls_.DownloadSpeedDialFile();
}

int64_t MainFrameRouter::BargeIn(int kind, const WatchedPhone* phone) {
    if (phone == nullptr) {
        return 1;
    }
    // A card with no calls has nothing to listen to; the attempt is logged and ends before any
    // readiness check.
    if (phone->callCount == 0) {
        WriteLog("Bargein Call: ext = %s. No active calls\n", LoggedNumber(phone->number).c_str());
        return 0;
    }
    RoutedDialer* dialer = ReadyDialer();
    if (dialer == nullptr) {
        return 0;
    }
    // The monitored extension follows the monitoring code: it is dialled as it stands.
    const std::optional<std::string> extension =
        Dialable(phone->number, NumberMode::kDialAsIs, *dialer);
    if (extension &&
        dialer->SetPhoneNumber(*extension, phone->displayName, NumberMode::kDialAsIs) != 0) {
        // The kind is shifted to the dialer's numbering, so wParam 0 becomes 1 (listen in), 1
        // becomes 2 (whisper) and 2 becomes 3 (barge in).
        dialer->MakeBargeinCall(*extension, kind + 1);
    }
    return 0;
}

void MainFrameRouter::VoiceMailDownloaded(int64_t messageId, int64_t failed,
                                          const std::string* failure) {
    // lParam is a failure flag: 0 reports success, any other value a failure with the given
    // reason, or an empty reason when none came.
    windows_.OnVoiceMailDownloaded(messageId, failed == 0,
                                   failure != nullptr ? *failure : std::string());
}

void MainFrameRouter::StatusTextChanged(const std::string* text, WatchedPhone* own) {
    if (own == nullptr) {
        return;
    }
    // The card is refreshed even when no text arrived; only a present text is sent and told.
    windows_.RefreshCard(*own);
    if (text == nullptr) {
        return;
    }
    const bool sent = Connected();
    if (sent) {
        calls_.UpdateCustomOnlineStatus(*own, *text);
    }
    // The operator is told in both cases, with sent saying whether the text reached the exchange.
    windows_.TellStatusText(*text, sent);
}

void MainFrameRouter::WriteMessageTo(const std::string& number) {
    if (!windows_.IsPaneOn(kPaneSendIm)) {
        // A fifth pane would push one of the four out of sight while it stays open.
        if (windows_.CountPanesOn() > kMaxPanesForMessenger) {
            windows_.TellPanesAreFull(kPaneSendIm);
            return;
        }
        windows_.ShowPane(kPaneSendIm, true);
    }
    // The window comes forward and the number goes to the messenger only on the paths that did not
    // return at the pane limit.
    windows_.BringForward();
    windows_.SetPaneNumber(kIdMessenger, number, NumberMode::kWriteTo);
}

void MainFrameRouter::ShowMessenger(uint64_t messageId, int64_t lParam) {
    bool passOn = false;
    // Four open panes keep a fifth from opening. The last-message key, which the operator
    // presses to reach the messenger, still reaches it when it is one of the four.
    const bool byTheKey = lParam == kShowLastArrived && windows_.IsPaneOn(kPaneSendIm);
    // Example: with one pane fewer than kMaxOpenPanes open, the count equals kMaxPanesForMessenger
    // and the messenger opens or is activated.
    if (byTheKey || windows_.CountPanesOn() <= kMaxPanesForMessenger) {
        if (!windows_.IsPaneOn(kPaneSendIm)) {
            windows_.ShowPane(kPaneSendIm, true);
        } else if (!windows_.IsPaneActive(kPaneSendIm)) {
            windows_.ActivatePane(kPaneSendIm);
        }
        passOn = true;
    }
    windows_.BringForward();
    // When refused with the messenger already open, nothing is told; the window only comes
    // forward.
    if (passOn) {
        windows_.PostToMessenger(messageId, lParam);
    } else if (!windows_.IsPaneOn(kPaneSendIm)) {
        // The key was pressed to hear the message that just came: it is heard all the same.
        if (lParam == kShowLastArrived) {
            windows_.TellPanesAreFullWithLastMessage();
        } else {
            windows_.TellPanesAreFull(kPaneSendIm);
        }
    }
}
