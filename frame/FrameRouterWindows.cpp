/*
 * Forwards the request router's calls to the main frame, its client area's layout and the panes
 * held by FramePanes, and keeps no state beyond the two references. Pane lookups by control id go
 * through FramePanes, and flags by kind go through the layout. When there is no layout, those flag
 * queries answer 0 or false. Spoken notices go through SpokenNotice with the frame as their
 * widget, and notices about numbers go through the frame's balloon tip.
 */
#include "frame/FrameRouterWindows.h"

#include "calls/CardViewServices.h"
#include "calls/ShellServices.h"
#include "controls/ShownText.h"
#include "desktop/SpokenNotice.h"
#include "frame/CConsoleWndBase.h"
#include "frame/CHalyxMenu.h"
#include "frame/CMainFrame.h"
#include "frame/FrameClientArea.h"
#include "frame/FramePanes.h"
#include "platform/StringTable.h"
#include "profile/WinLayout.h"
#include "router/MainFrameMessages.h"
#include "router/RoutedDialer.h"

namespace {

// How long the frame's notice of a number it did not call stays.
constexpr int kNumberNoticeSeconds = 10;
// A number a notice names is named as it is drawn, in its isolate where it needs one; the notice
// is not prepared again. A longer one ends in the ellipsis.
constexpr qsizetype kMostNumberChars = 256;

}  // namespace

// Null when the dialer is not made or is not a RoutedDialer.
RoutedDialer* FrameRouterWindows::RoutingDialer() {
    return dynamic_cast<RoutedDialer*>(panes_.Dialer());
}

bool FrameRouterWindows::IsPaneVisible(int controlId) const {
    const CConsoleWndBase* pane = panes_.WithControlId(controlId);
    return pane != nullptr && pane->isVisible();
}

// The client area's last active pane may be null or not one of the five panes, and IdOfPane
// answers 0 then.
int FrameRouterWindows::LastActivePaneId() const {
    return panes_.IdOfPane(frame_.Client().LastActivePane());
}

// An unknown control id is ignored. The number is passed with an empty second string.
void FrameRouterWindows::SetPaneNumber(int controlId, const std::string& number, NumberMode mode) {
    if (CConsoleWndBase* pane = panes_.WithControlId(controlId)) {
        pane->SetPhoneNumber(number, std::string(), mode);
    }
}

int FrameRouterWindows::CountPanesOn() const {
    const WinLayout* layout = frame_.Client().Layout();
    return layout != nullptr ? layout->CountPanesOn() : 0;
}

bool FrameRouterWindows::IsPaneOn(int kind) const {
    const WinLayout* layout = frame_.Client().Layout();
    return layout != nullptr && layout->IsPaneOn(kind) != 0;
}

bool FrameRouterWindows::IsPaneActive(int kind) const {
    const WinLayout* layout = frame_.Client().Layout();
    return layout != nullptr && layout->IsPaneActive(kind) != 0;
}

void FrameRouterWindows::ShowPane(int kind, bool open) {
    frame_.ShowPane(kind, open);
}

void FrameRouterWindows::ActivatePane(int kind) {
    // The pane is looked up by kind through FindPaneByIndex, and nothing happens when there is
    // none. The client area is told only after the pane has been set active.
    if (CConsoleWndBase* pane = frame_.FindPaneByIndex(kind)) {
        pane->SetActive(1, 1);
        frame_.Client().OnPaneActivated(*pane);
    }
}

void FrameRouterWindows::TellPanesAreFull(int kind) {
    // Said as the console's menu says it when a fifth pane is chosen there.
    SpokenNotice::Announce(&frame_, frame_.HoverMenu().RefusalOf(kind));
}

// Joins the messenger refusal and the messenger's read-out of its last message with one space, and
// only when both are non-empty. For example, refusal "A" and read-out "B" give "A B", while an
// empty refusal gives "B". The read-out is left out without a messenger pane or a
// lastMessageReadOut maker.
void FrameRouterWindows::TellPanesAreFullWithLastMessage() {
    QString words = frame_.HoverMenu().RefusalOf(kPaneSendIm);
    if (panes_.Messenger() != nullptr && panes_.Makers().lastMessageReadOut) {
        const QString readOut = panes_.Makers().lastMessageReadOut(*panes_.Messenger());
        if (!readOut.isEmpty()) {
            words += (words.isEmpty() ? QString() : QStringLiteral(" ")) + readOut;
        }
    }
    SpokenNotice::Announce(&frame_, words);
}

void FrameRouterWindows::TellStatusText(const std::string& text, bool sent) {
    // An unsent text picks the offline string even when text is given. A sent empty text picks the
    // cleared string, and any other sent text picks the sent string. The text is passed as the
    // first argument in every case.
    const StringId id = !sent          ? StringId::kStatusTextOffline
                        : text.empty() ? StringId::kStatusTextCleared
                                       : StringId::kStatusTextSent;
    SpokenNotice::Announce(&frame_, QString::fromStdString(strings::Load(id, {text})));
}

void FrameRouterWindows::BringForward() {
    frame_.BringForward();
}

void FrameRouterWindows::PostToMessenger(uint64_t messageId, int64_t lParam) {
    // Nothing is posted without a messenger pane or a messengerTarget maker.
    if (panes_.Messenger() != nullptr && panes_.Makers().messengerTarget) {
        panes_.Makers()
            .messengerTarget(*panes_.Messenger())
            .Post(WM_SHOW_MESSENGER, messageId, lParam);
    }
}

void FrameRouterWindows::RefreshCard(WatchedPhone& phone) {
    // Expects Create to have made the watch view, since CardView() is null until then and is not
    // checked here.
    panes_.CardView()->RefreshCard(phone);
}

void FrameRouterWindows::TellNumberNotDialable(const std::string& number) {
    // The number is cut to kMostNumberChars characters, and the balloon stays for
    // kNumberNoticeSeconds, which is 10 seconds.
    frame_.ShowBalloonTip(
        OwnText(StringId::kNotCalledUndialable, {ShownNumber(number, kMostNumberChars)}), "Halyx",
        ShellServices::kBalloonError, kNumberNoticeSeconds);
}

void FrameRouterWindows::TellNumberIsServiceCode(const std::string& number,
                                                 const std::string& service) {
    const ShownString shown = ShownNumber(number, kMostNumberChars);
    // An empty service picks the plain service-code text, which names only the number. Otherwise
    // the text naming the service is used, with the service put on one line as the second
    // argument.
    const ShownString text = service.empty() ? OwnText(StringId::kNotCalledServiceCode, {shown})
                                             : OwnText(StringId::kNotCalledOwnServiceCode,
                                                       {shown, ShownOneLine(service)});
    frame_.ShowBalloonTip(text, "Halyx", ShellServices::kBalloonError, kNumberNoticeSeconds);
}

void FrameRouterWindows::OnVoiceMailDownloaded(int64_t messageId, bool succeeded,
                                               const std::string& failure) {
    // The result reaches the voice mail pane only if that pane also implements VoiceMailDownloads;
    // otherwise it is dropped.
    if (auto* downloads = dynamic_cast<VoiceMailDownloads*>(panes_.VoiceMail())) {
        downloads->OnVoiceMailDownloaded(messageId, succeeded, failure);
    }
}
