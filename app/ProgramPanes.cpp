/*
 * Builds the PaneFactory that the main frame uses to make the program's panes and to ask things of
 * them. Each Make function builds one pane from the application's profile, where any missing part
 * is passed as null or empty. It returns null when the pane's Create fails, and otherwise wires
 * clocks, notices and callbacks to the frame. The request setters fill the factory's slots with
 * lambdas that find the concrete pane by dynamic_cast. When the pane is of another type, those
 * lambdas do nothing or return an empty value. The cards' requests reach the frame's router
 * through ProgramCardRequests, and their dialogs go through ProgramCardDialogs.
 */
#include "app/ProgramPanes.h"

#include <QApplication>
#include <QPointer>
#include <memory>

#include "app/ProgramCardDialogs.h"
#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "cards/CCardListCtrl.h"
#include "cards/CHalyxCard.h"
#include "cards/CHalyxWatchView.h"
#include "cards/CardRequests.h"
#include "contacts/CContactStore.h"
#include "desktop/SpokenNotice.h"
#include "dialer/CHalyxDialer.h"
#include "frame/CMainFrame.h"
#include "panes/CHalyxContactsWnd.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxMessengerWnd.h"
#include "panes/CHalyxVoiceMailWnd.h"
#include "panes/ContactsPaneRules.h"
#include "platform/MessageLoop.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "router/MainFrameMessages.h"
#include "router/MainFrameRouter.h"
#include "setup/SettingsCommands.h"
#include "setup/SetupDialogs.h"
#include "start/CHalyxApp.h"
#include "watch/HudLine.h"
#include "watch/WatchedPhone.h"

namespace {

// The cards' requests, routed by the main frame.
class ProgramCardRequests final : public CardRequests {
public:
    // Holds the frame by reference, so the frame must outlive the watch view that is handed these
    // requests.
    explicit ProgramCardRequests(CMainFrame& frame) : frame_(frame) {}

    // Only the phone's number and display name reach the router, not the phone itself.
    void MakeCall(NumberMode mode, WatchedPhone& target) override {
        Router().MakeCall(mode, target.number, target.displayName);
    }
    // Only the call's id is passed on; the phone argument is ignored.
    void InterceptCall(const WatchCallInfo& call, WatchedPhone&) override {
        Router().InterceptCall(call.callId);
    }
    void ParkOrPickup(WatchedPhone& target) override {
        // Always asks with NumberMode::kCall.
        Router().ParkOrPickup(NumberMode::kCall, &target);
    }
    void BargeIn(int kind, WatchedPhone& phone) override { Router().BargeIn(kind, &phone); }
    void RemoveCard(WatchedPhone& phone) override {
        // Posted with the number: the card that asks goes with the phone, and the phone is
        // looked up again when the request is handled.
        frame_.Handle().Post(WM_MF_REMOVE_CARD, Payload(),
                             Payload::Make<std::string>(phone.number));
    }
    // The name pointer is passed through unchanged, null included.
    void RenameCard(const std::string* name, WatchedPhone& phone) override {
        Router().RenameCard(name, &phone);
    }
    void SetOnlineStatus(const std::string& extension, const std::string& status) override {
        Router().SetOnlineStatus(extension, status);
    }
    void StatusTextChanged(const std::string& note, WatchedPhone& own) override {
        Router().StatusTextChanged(&note, &own);
    }
    // The message is addressed by the phone's number alone.
    void SendMessage(WatchedPhone& phone) override { Router().WriteMessageTo(phone.number); }

private:
    MainFrameRouter& Router() { return frame_.Router(); }

    CMainFrame& frame_;
};

// The phone pane, which also asks the frame to park, pick up and call for it.
std::unique_ptr<CConsoleWndBase> MakeDialer(CMainFrame& frame) {
    // With no call manager there is no dialer, and the frame gets null.
    CCallManager* manager = frame.CallManager();
    if (manager == nullptr) {
        return nullptr;
    }
    WinProfile* profile = frame.App().GetProfile();
    auto dialer = std::make_unique<CHalyxDialer>(
        *manager, frame.App().Loop(), profile != nullptr ? profile->GetConfig() : nullptr,
        profile != nullptr ? profile->GetDialRules() : nullptr,
        profile != nullptr ? profile->GetContactStore() : nullptr);
    // A dialer whose Create fails is destroyed here.
    if (!dialer->Create()) {
        return nullptr;
    }
    // Set only after Create succeeds; the reconnect lambda captures the frame by reference, so the
    // frame must outlive the dialer.
    CHalyxDialer::FrameRequests requests;
    requests.router = &frame.Router();
    requests.killReconnectTimer = [&frame] { frame.KillReconnectTimer(); };
    dialer->SetFrameRequests(std::move(requests));
    return dialer;
}

std::unique_ptr<CConsoleWndBase> MakeHistory(CMainFrame& frame) {
    WinProfile* profile = frame.App().GetProfile();
    // Without a profile or config, the pane gets a null HUD config.
    WinConfig* config = profile != nullptr ? profile->GetConfig() : nullptr;
    auto pane = std::make_unique<CHalyxHistory>(
        profile != nullptr ? profile->GetHistoryManager() : nullptr,
        config != nullptr ? &config->GetHudConfig() : nullptr, nullptr, frame.App().GetPointer());
    if (!pane->Create(frame.Handle())) {
        return nullptr;
    }
    // Each list's clock is the application loop's clock, set once the pane exists.
    pane->List()->SetClock(frame.App().Loop().GetClock());
    return pane;
}

std::unique_ptr<CConsoleWndBase> MakeMessenger(CMainFrame& frame) {
    WinProfile* profile = frame.App().GetProfile();
    // The call manager is passed even when null.
    auto pane = std::make_unique<CHalyxMessengerWnd>(
        frame.CallManager(), frame.App().Loop(),
        profile != nullptr ? profile->GetConfig() : nullptr,
        profile != nullptr ? profile->GetDialRules() : nullptr,
        profile != nullptr ? profile->GetHistoryManager() : nullptr);
    if (!pane->Create(frame.Handle())) {
        return nullptr;
    }
    return pane;
}

std::unique_ptr<CConsoleWndBase> MakeVoiceMail(CMainFrame& frame) {
    WinProfile* profile = frame.App().GetProfile();
    // Without a profile, the folder is an empty string.
    auto pane = std::make_unique<CHalyxVoiceMailWnd>(
        profile != nullptr ? profile->GetVoiceMailFolder() : std::string(), nullptr,
        frame.App().GetPointer());
    if (!pane->Create(frame.Handle())) {
        return nullptr;
    }
    pane->List()->SetClock(frame.App().Loop().GetClock());
    // When there is a call manager, it reports files to this pane.
    if (frame.CallManager() != nullptr) {
        frame.CallManager()->SetFileViews(pane.get());
    }
    // The contacts pane is made before this one.
    if (auto* contacts = dynamic_cast<CHalyxContactsWnd*>(frame.ContactsPane())) {
        // The lambdas hold the contacts pane's raw pointer. The first reports true only while that
        // pane shows the speed-dial kind and is visible.
        pane->SetContactViews(
            [contacts] { return contacts->Kind() == kSpeedDialKind && contacts->isVisible(); },
            [contacts] { contacts->RefreshContacts(); });
    }
    return pane;
}

std::unique_ptr<CConsoleWndBase> MakeContacts(CMainFrame& frame) {
    WinProfile* profile = frame.App().GetProfile();
    CContactStore* store = profile != nullptr ? profile->GetContactStore() : nullptr;
    auto pane = std::make_unique<CHalyxContactsWnd>(store, nullptr, frame.App().GetPointer());
    // Without a profile, the layout pointer is null.
    if (!pane->Create(profile != nullptr ? &profile->GetLayout() : nullptr, frame.Handle())) {
        return nullptr;
    }
    if (store != nullptr) {
        // The loaders' notices reach the pane through the application's relay.
        const uintptr_t key = frame.App().RegisterRelayTarget(pane->NoticeTarget());
        // The store posts to the loop's handle with the relay key, and the relay routes that key
        // to the pane.
        store->SetNotificationTarget(frame.App().Loop().Handle(), key);
    }
    return pane;
}

// The watch view with the cards' settings, requests and dialogs; the parent owns it.
CHalyxWatchView* MakeWatchView(CMainFrame& frame, QWidget* parent) {
    auto* view = new CHalyxWatchView(
        [&frame]() -> HudLine* {
            return frame.CallManager() != nullptr ? frame.CallManager()->FindLine(0) : nullptr;
        },
        parent, frame.App().GetPointer());
    WinProfile* profile = frame.App().GetProfile();
    WinConfig* config = profile != nullptr ? profile->GetConfig() : nullptr;
    // The clock is always set; config and statuses only when a config exists.
    CardEnvironment environment;
    environment.clock = &frame.App().Loop().GetClock();
    if (config != nullptr) {
        environment.config = &config->GetHudConfig();
        environment.statuses = &config->GetPresenceStatusList();
    }
    // The view takes ownership of both the requests and the dialogs.
    view->SetEnvironment(environment, std::make_unique<ProgramCardRequests>(frame),
                         std::make_unique<ProgramCardDialogs>(frame));
    // Two swapped cards: once both stand still their rows trade places in the profile.
    view->List().SetSwapStore([&frame](const std::string& a, const std::string& b) {
        // The profile is looked up again when the swap is stored, so a profile missing by then
        // stores nothing.
        WinProfile* current = frame.App().GetProfile();
        if (current != nullptr && current->GetConfig() != nullptr) {
            current->GetConfig()->SaveSwappedExtensions(a, b);
        }
    });
    return view;
}

// What the frame asks of the panes by name: refills, clearing, where messages go.
void SetPaneRequests(PaneFactory& panes) {
    // Each lambda below casts to the concrete pane; a pane of another type is left alone.
    panes.clearMessages = [](CConsoleWndBase& messenger) {
        if (auto* pane = dynamic_cast<CHalyxMessengerWnd*>(&messenger)) {
            pane->ClearHistory();
        }
    };
    panes.messengerTarget = [](CConsoleWndBase& messenger) {
        auto* pane = dynamic_cast<CHalyxMessengerWnd*>(&messenger);
        // A pane that is not a messenger yields an empty handle.
        return pane != nullptr ? pane->Handle() : TargetHandle();
    };
    panes.lastMessageReadOut = [](const CConsoleWndBase& messenger) {
        const auto* pane = dynamic_cast<const CHalyxMessengerWnd*>(&messenger);
        // An empty string when the pane is not a messenger.
        return pane != nullptr ? pane->LastArrivedReadOut() : QString();
    };
    panes.refreshContacts = [](CConsoleWndBase& contacts) {
        if (auto* pane = dynamic_cast<CHalyxContactsWnd*>(&contacts)) {
            pane->RefreshContacts();
        }
    };
    panes.clearHistory = [](CConsoleWndBase& history, int view) {
        if (auto* pane = dynamic_cast<CHalyxHistory*>(&history)) {
            pane->ClearHistory(view);
        }
    };
    panes.askClearHistory = [](CMainFrame& frame, CConsoleWndBase& history, int view) {
        auto* pane = dynamic_cast<CHalyxHistory*>(&history);
        if (pane == nullptr) {
            return;
        }
        // Asked as the settings ask what deletes history, where a test answers it.
        const SetupDialogs plain;
        // Falls back to a plain SetupDialogs when the frame's setup is absent or is not a
        // SettingsCommands.
        auto* commands = dynamic_cast<SettingsCommands*>(frame.Setup());
        const SetupDialogs& dialogs = commands != nullptr ? commands->Dialogs() : plain;
        // Held as a QPointer, so a widget deleted during the modal question reads as null and is
        // skipped.
        const QPointer<QWidget> focus = QApplication::focusWidget();
        const bool yes = dialogs.Ask(&frame, CHalyxHistory::ClearQuestion(view));
        // The keyboard goes back where it was when the question came, and is heard there.
        if (focus != nullptr && focus->isVisible()) {
            focus->activateWindow();
            focus->setFocus(Qt::OtherFocusReason);
        }
        if (!yes) {
            // Declining only logs the answer; the history stays.
            WriteLog("[MAIN] Clear History of view %d declined: the calls stay\n", view);
            return;
        }
        pane->ClearHistory(view);
        // The list may be out of sight or unchanged to the ear: the operator is told it was done.
        SpokenNotice::Announce(&frame, CHalyxHistory::ClearedText(view));
    };
}

// What the frame asks of the cards: the own presence, its status text, a pending pop-up.
void SetCardRequests(PaneFactory& panes) {
    panes.watchView = [](CMainFrame& frame, QWidget* parent) -> QWidget* {
        return MakeWatchView(frame, parent);
    };
    // The watch view's card list keeps the own presence.
    panes.ownPresence = [](QWidget& watchView) {
        // Starts offline, so a widget that is not a CHalyxWatchView reports offline with no status
        // command.
        OwnPresence own;
        own.offline = true;
        if (const auto* view = qobject_cast<const CHalyxWatchView*>(&watchView)) {
            const OwnCardPresence& kept = view->List().OwnPresence();
            own.offline = kept.OwnPresenceOffline();
            own.statusCommand = kept.OwnStatusCommand();
        }
        return own;
    };
    // The frame's "Update status text..." is the own card's command of the same name.
    panes.editStatusText = [](CMainFrame& frame) {
        // Stops at the first own card found in any card list; with no own card, nothing happens.
        for (CCardListCtrl* list : frame.Watch().findChildren<CCardListCtrl*>()) {
            for (const auto& card : list->Cards()) {
                if (card->IsOwnCard()) {
                    card->UpdateStatusText();
                    return;
                }
            }
        }
    };
    panes.cancelCardHover = [](QWidget& watchView) {
        for (CCardListCtrl* list : watchView.findChildren<CCardListCtrl*>()) {
            // Every card list's hover is cleared with no card.
            list->OnCardHover(false, nullptr);
        }
    };
}

}  // namespace

PaneFactory ProgramPanes() {
    PaneFactory panes;
    // MakeVoiceMail wires contact views only if the frame already holds a CHalyxContactsWnd when
    // it runs.
    panes.dialer = MakeDialer;
    panes.history = MakeHistory;
    panes.messenger = MakeMessenger;
    panes.voiceMail = MakeVoiceMail;
    panes.contacts = MakeContacts;
    // Both setters only add lambdas to slots; neither touches a pane until the frame calls them.
    SetPaneRequests(panes);
    SetCardRequests(panes);
    return panes;
}
