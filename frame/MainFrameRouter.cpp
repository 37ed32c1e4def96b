/*
 * Routes the main frame's call and messenger messages to the call service and the windows. Route
 * picks a handler by the message code, takes the phone, number, status or voice message out of the
 * payload or header, and returns the handler's result. Actions that use the line go through
 * ReadyDialer, so they do nothing unless the line is connected and the routing dialer reports
 * kLineReady. Numbers that come from outside pass through DialedNumber or Dialable before they are
 * dialled, placed or logged.
 */
#include "frame/MainFrameRouter.h"

#include "base/WriteLog.h"
#include "calls/FileViewServices.h"
#include "calls/VoiceMessage.h"
#include "controls/ShownText.h"
#include "frame/CConsoleWndBase.h"
#include "frame/FrameIds.h"
#include "frame/MainFrameMessages.h"
#include "frame/PaneKind.h"
#include "frame/RoutedCalls.h"
#include "frame/RoutedDialer.h"
#include "frame/RouterWindows.h"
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

// Null while disconnected, without a routing dialer, or with its line in any status but
// kLineReady; each caller then skips its action and still returns its normal result.
RoutedDialer* MainFrameRouter::ReadyDialer() const {
    RoutedDialer* dialer = windows_.RoutingDialer();
    if (!Connected() || dialer == nullptr || dialer->LineStatus() != RoutedDialer::kLineReady) {
        return nullptr;
    }
    return dialer;
}

// handled stays true for every listed code and turns false only when none matched; wParam also
// serves as the mode of make call, park and barge-in.
int64_t MainFrameRouter::Route(Message& message, bool& handled) {
    handled = true;
    const int mode = static_cast<int>(message.wParam);
    WatchedPhone* phone = message.payload.Get<WatchedPhone>();
    const MessageCode code = message.code;
    // A WatchedPhone payload gives both number and display name; failing that, a plain string
    // payload is dialled with no name, and with neither the message returns 1.
    if (code == WM_MF_MAKE_CALL) {
        if (phone != nullptr) {
            return MakeCall(mode, phone->number, phone->displayName);
        }
        const std::string* number = message.payload.Get<std::string>();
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
            RouteNumberToPane(*number, static_cast<int>(message.lParam));
        }
        return 0;
    }
    if (code == WM_MF_SET_ONLINE_STATUS) {
        // The extension comes in the header and the status in the payload; both must be present.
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
        return BargeIn(mode, phone);
    }
    if (code == WM_MF_VOICEMAIL_DOWNLOADED) {
        // wParam carries the message id, lParam is non-zero on failure, and the payload may hold
        // the failure text.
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

// Returns DialedNumber's result unchanged; when it is empty, the log gets a fixed line and the
// operator is told through the windows.
std::optional<std::string> MainFrameRouter::Dialable(const std::string& number) {
    std::optional<std::string> dialed = DialedNumber(number);
    if (!dialed) {
        // The text as it came may hold controls and direction marks: the log never takes it.
        WriteLog("[MAIN] Not dialable: the number holds characters that are not dialled\n");
        windows_.TellNumberNotDialable(number);
    }
    return dialed;
}

int64_t MainFrameRouter::MakeCall(int mode, const std::string& received, const std::string& name) {
    // The number comes from the exchange or another party: what is dialled is what was shown, and
    // the log tells that, never the text as it came.
    const std::optional<std::string> dialed = DialedNumber(received);
    // The log line is written before the line check, so an attempt is logged even while
    // disconnected.
    WriteLog("[MAIN] Make Call: Target:%s param:%d\n", dialed ? dialed->c_str() : "(not dialable)",
             mode);
    RoutedDialer* dialer = ReadyDialer();
    if (dialer == nullptr) {
        return 0;
    }
    // Dialable runs only once the dialer is ready, so the operator hears about an undialable
    // number only when a call could have gone out.
    const std::optional<std::string> number = Dialable(received);
    // When SetPhoneNumber returns 0, the dialer took no number and no call starts.
    if (!number || dialer->SetPhoneNumber(*number, name, mode) == 0) {
        return 0;
    }
    // Mode 2 dials the number as it stands; the others run it through the dial rules.
    if (mode == 2) {
        dialer->CallEnteredNumber();
    } else {
        dialer->MakeCall(0);
    }
    return 0;
}

// The call id is the whole wParam; the intercept goes to the call service only with a ready
// dialer, and the result is 0 either way.
int64_t MainFrameRouter::InterceptCall(uint64_t callId) {
    WriteLog("[MAIN] Intercept Call: %llu\n", static_cast<unsigned long long>(callId));
    if (ReadyDialer() != nullptr) {
        calls_.InterceptCall(callId);
    }
    return 0;
}

int64_t MainFrameRouter::ParkOrPickup(int mode, const WatchedPhone* phone) {
    if (phone == nullptr) {
        return 1;
    }
    // An extension with no calls takes the operator's active call (park); an extension with calls
    // is dialled directly (pickup).
    const bool park = phone->callCount == 0;
    WriteLog(park ? "Park Call: ext = %s\n" : "Pickup Call: ext = %s\n", phone->number.c_str());
    RoutedDialer* dialer = ReadyDialer();
    if (dialer == nullptr) {
        return 0;
    }
    if (park) {
        const int32_t guiId = dialer->GetActiveGuiID();
        if (calls_.ParkCall(guiId, phone->number) == 0) {
            WriteLog("Park call failed: GuiID: %d Ext: %s\n", guiId, phone->number.c_str());
            // The dialer warns the operator about a park that did not go out.
            return 1;
        }
        return 0;
    }
    if (dialer->SetPhoneNumber(phone->number, phone->displayName, mode) != 0) {
        dialer->CallEnteredNumber();
    }
    return 0;
}

void MainFrameRouter::RouteNumberToPane(const std::string& received, int controlId) {
    // A number handed over is called from the pane it lands in: it lands as it would be dialled.
    // The messenger is handed it too and tells no second time.
    const std::optional<std::string> dialed =
        controlId == kIdMessenger ? DialedNumber(received) : Dialable(received);
    if (!dialed) {
        return;
    }
    const std::string& number = *dialed;
    // A number for the dialer lands only when the line is ready and the dialer pane is visible;
    // the messenger takes it only while its pane is visible.
    if (controlId == kIdDialer) {
        RoutedDialer* dialer = ReadyDialer();
        if (dialer != nullptr && windows_.IsPaneVisible(kIdDialer)) {
            dialer->SetPhoneNumber(number, std::string(), -1);
        }
        return;
    }
    if (controlId == kIdMessenger) {
        if (windows_.IsPaneVisible(kIdMessenger)) {
            windows_.SetPaneNumber(kIdMessenger, number, -1);
        }
        return;
    }
    // Any other control id hands the number to the pane that was last active, provided the line is
    // connected and that id is non-zero; a dialer chosen this way still needs a ready line.
    const int last = windows_.LastActivePaneId();
    if (!Connected() || last == 0) {
        return;
    }
    if (last == kIdDialer) {
        if (RoutedDialer* dialer = ReadyDialer()) {
            dialer->SetPhoneNumber(number, std::string(), -1);
        }
        return;
    }
    windows_.SetPaneNumber(last, number, -1);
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
        // A missing header name is passed as an empty string with the third argument true, so a
        // missing name and an empty one reach the service as different calls.
        calls_.RenameCard(*phone, name != nullptr ? *name : std::string(), name == nullptr);
    }
}

// Returns 1 only when a message was given and the service reports success, otherwise 0;
// PlayVoiceMail below works the same way.
int64_t MainFrameRouter::DeleteVoiceMail(const VoiceMessage* message) {
    return message != nullptr && calls_.DeleteVoiceMailFile(*message) ? 1 : 0;
}

int64_t MainFrameRouter::PlayVoiceMail(const VoiceMessage* message) {
    return message != nullptr && calls_.PlayVoiceMailFile(*message) ? 1 : 0;
}

void MainFrameRouter::LoadSpeedDial() {
    calls_.DownloadSpeedDialFile();
}

// kind is the message's wParam and is passed on plus one, so wParam 0 asks for barge-in kind 1. An
// extension with no calls has nothing to join, so the attempt is logged and 0 is returned.
int64_t MainFrameRouter::BargeIn(int kind, const WatchedPhone* phone) {
    if (phone == nullptr) {
        return 1;
    }
    if (phone->callCount == 0) {
        WriteLog("Bargein Call: ext = %s. No active calls\n", phone->number.c_str());
        return 0;
    }
    RoutedDialer* dialer = ReadyDialer();
    // The number is set in mode 2 before the barge-in call goes out; if the number is refused, no
    // barge-in happens.
    if (dialer != nullptr && dialer->SetPhoneNumber(phone->number, phone->displayName, 2) != 0) {
        dialer->MakeBargeinCall(phone->number, kind + 1);
    }
    return 0;
}

void MainFrameRouter::VoiceMailDownloaded(int64_t messageId, int64_t failed,
                                          const std::string* failure) {
    // failed == 0 becomes success, and a missing failure text becomes an empty string.
    windows_.OnVoiceMailDownloaded(messageId, failed == 0,
                                   failure != nullptr ? *failure : std::string());
}

// The own card is redrawn even without a new text; the custom status goes to the call service only
// while connected, and the operator is told whether it was sent.
void MainFrameRouter::StatusTextChanged(const std::string* text, WatchedPhone* own) {
    if (own == nullptr) {
        return;
    }
    windows_.RefreshCard(*own);
    if (text == nullptr) {
        return;
    }
    const bool sent = Connected();
    if (sent) {
        calls_.UpdateCustomOnlineStatus(*own, *text);
    }
    windows_.TellStatusText(*text, sent);
}

// Opens the messenger pane when it is off and the open panes number at most kMaxPanesForMessenger,
// then brings the window forward and hands the number over as the one to write to.
void MainFrameRouter::WriteMessageTo(const std::string& number) {
    if (!windows_.IsPaneOn(kPaneSendIm)) {
        // A fifth pane would push one of the four out of sight while it stays open.
        if (windows_.CountPanesOn() > kMaxPanesForMessenger) {
            windows_.TellPanesAreFull(kPaneSendIm);
            return;
        }
        windows_.ShowPane(kPaneSendIm, true);
    }
    windows_.BringForward();
    windows_.SetPaneNumber(kIdMessenger, number, CConsoleWndBase::kNumberToWriteTo);
}

// passOn records that the messenger pane is on, or has just been shown or activated, so the
// message id and lParam can be posted to it.
void MainFrameRouter::ShowMessenger(uint64_t messageId, int64_t lParam) {
    bool passOn = false;
    // Four open panes keep a fifth from opening. The last-message key, which the operator
    // presses to reach the messenger, still reaches it when it is one of the four.
    const bool byTheKey = lParam == kShowLastArrived && windows_.IsPaneOn(kPaneSendIm);
    if (byTheKey || windows_.CountPanesOn() <= kMaxPanesForMessenger) {
        if (!windows_.IsPaneOn(kPaneSendIm)) {
            windows_.ShowPane(kPaneSendIm, true);
        } else if (!windows_.IsPaneActive(kPaneSendIm)) {
            windows_.ActivatePane(kPaneSendIm);
        }
        passOn = true;
    }
    // The window comes forward in every case, even when the messenger could not open.
    windows_.BringForward();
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
