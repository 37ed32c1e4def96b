/*
 * Builds the program's pane factory. Each lambda makes one kind of pane from the frame's call
 * manager and the application's profile, passing null parts where no profile or manager exists,
 * and returns null when the pane's Create fails. ProgramCardRequests turns the watch view's card
 * requests into dialer and call-manager calls, acting only while the link is connected. The helper
 * lambdas reach a pane's own methods by dynamic_cast and do nothing when the pane is of another
 * type.
 */
#include "shell/main/ProgramPanes.h"

#include <QTimer>
#include <memory>

#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "calls/watch/HudLine.h"
#include "calls/watch/WatchedPhone.h"
#include "dialer/CHalyxDialer.h"
#include "platform/MessageLoop.h"
#include "shell/CHalyxApp.h"
#include "shell/CMainFrame.h"
#include "shell/panes/CHalyxContactsWnd.h"
#include "shell/panes/CHalyxHistory.h"
#include "shell/panes/CHalyxMessengerWnd.h"
#include "shell/panes/CHalyxVoiceMailWnd.h"
#include "shell/panes/ContactsPaneRules.h"
#include "store/CContactStore.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"
#include "views/CCardListCtrl.h"
#include "views/CHalyxWatchView.h"
#include "views/CardRequests.h"

namespace {

// The cards' requests, handed to the dialer and the call manager.
class ProgramCardRequests final : public CardRequests {
public:
    // Holds a reference to the frame, which must outlive the requests object.
    explicit ProgramCardRequests(CMainFrame& frame) : frame_(frame) {}

    // Needs the dialer pane and a connected link; otherwise the request is dropped without notice.
    void MakeCall(int mode, WatchedPhone& target) override {
        auto* dialer = dynamic_cast<CHalyxDialer*>(frame_.DialerPane());
        if (dialer == nullptr || !Connected()) {
            return;
        }
        dialer->SetPhoneNumber(target.number, target.displayName, mode);
        // Mode 2 has dialled already.
        if (mode != 2) {
            dialer->MakeCall(0);
        }
    }
    // Only the watched call's id is used; the phone argument is ignored.
    void InterceptCall(const WatchCallInfo& call, WatchedPhone&) override {
        if (Connected()) {
            frame_.CallManager()->InterceptCall(call.callId);
        }
    }
    void ParkOrPickup(WatchedPhone& target) override {
        WriteLog("[MAIN] Park or pickup on %s is not routed from the cards yet\n",
                 target.number.c_str());
    }
    // The barge-in type is kind offset from kBargeinListen.
    void BargeIn(int kind, WatchedPhone& phone) override {
        auto* dialer = dynamic_cast<CHalyxDialer*>(frame_.DialerPane());
        if (dialer != nullptr && Connected()) {
            dialer->MakeBargeinCall(phone.number, kBargeinListen + kind);
        }
    }
    void RemoveCard(WatchedPhone& phone) override {
        // Later, from the loop: the card that asks goes with the phone.
        QTimer::singleShot(0, &frame_, [frame = &frame_, number = phone.number] {
            CCallManager* manager = frame->CallManager();
            HudLine* line = manager != nullptr ? manager->FindLine(0) : nullptr;
            WatchedPhone* found = line != nullptr ? manager->FindLinePhone(*line, number) : nullptr;
            if (found != nullptr) {
                manager->RemovePhone(*found);
            }
        });
    }
    // A null name sends an empty string with the last flag set; any other name is sent with the
    // flag clear.
    void RenameCard(const std::string* name, WatchedPhone& phone) override {
        if (frame_.CallManager() != nullptr) {
            frame_.CallManager()->RenameCard(phone, name != nullptr ? *name : std::string(),
                                             name == nullptr);
        }
    }
    void SetOnlineStatus(const std::string& extension, const std::string& status) override {
        if (Connected()) {
            frame_.CallManager()->UpdateOnlineStatus(extension, status);
        }
    }
    // The card is refreshed even when the link is down and the note was not sent.
    void StatusTextChanged(const std::string& note, WatchedPhone& own) override {
        if (Connected()) {
            frame_.CallManager()->UpdateCustomOnlineStatus(own, note);
        }
        frame_.CardView().RefreshCard(own);
    }

private:
    // False both without a call manager and while its connection is not up.
    bool Connected() const {
        return frame_.CallManager() != nullptr && frame_.CallManager()->Connection().IsConnected();
    }

    CMainFrame& frame_;
};

}  // namespace

PaneFactory ProgramPanes() {
    PaneFactory panes;
    // A kind without a maker shows a plain pane.
    panes.dialer = [](CMainFrame& frame) -> std::unique_ptr<CConsoleWndBase> {
        // Without a call manager no dialer is made; without a profile, the config, dial rules and
        // contact store go in as null.
        CCallManager* manager = frame.CallManager();
        if (manager == nullptr) {
            return nullptr;
        }
        WinProfile* profile = frame.App().GetProfile();
        auto dialer = std::make_unique<CHalyxDialer>(
            *manager, frame.App().Loop(), profile != nullptr ? profile->GetConfig() : nullptr,
            profile != nullptr ? profile->GetDialRules() : nullptr,
            profile != nullptr ? profile->GetContactStore() : nullptr);
        // A dialer whose Create fails is discarded here, not returned.
        if (!dialer->Create()) {
            return nullptr;
        }
        return dialer;
    };
    panes.history = [](CMainFrame& frame) -> std::unique_ptr<CConsoleWndBase> {
        WinProfile* profile = frame.App().GetProfile();
        WinConfig* config = profile != nullptr ? profile->GetConfig() : nullptr;
        // The history pane takes the history manager and the config's GetHudConfig part, each null
        // when there is no profile or config.
        auto pane = std::make_unique<CHalyxHistory>(
            profile != nullptr ? profile->GetHistoryManager() : nullptr,
            config != nullptr ? &config->GetHudConfig() : nullptr);
        if (!pane->Create(frame.Handle())) {
            return nullptr;
        }
        return pane;
    };
    panes.messenger = [](CMainFrame& frame) -> std::unique_ptr<CConsoleWndBase> {
        WinProfile* profile = frame.App().GetProfile();
        // The call manager is passed as it is, possibly null, unlike the dialer, which is not made
        // without one.
        auto pane = std::make_unique<CHalyxMessengerWnd>(
            frame.CallManager(), frame.App().Loop(),
            profile != nullptr ? profile->GetConfig() : nullptr,
            profile != nullptr ? profile->GetDialRules() : nullptr,
            profile != nullptr ? profile->GetHistoryManager() : nullptr);
        if (!pane->Create(frame.Handle())) {
            return nullptr;
        }
        return pane;
    };
    panes.clearMessages = [](CConsoleWndBase& messenger) {
        if (auto* pane = dynamic_cast<CHalyxMessengerWnd*>(&messenger)) {
            pane->ClearHistory();
        }
    };
    panes.messengerTarget = [](CConsoleWndBase& messenger) {
        auto* pane = dynamic_cast<CHalyxMessengerWnd*>(&messenger);
        // A default TargetHandle stands for no messenger.
        return pane != nullptr ? pane->Handle() : TargetHandle();
    };
    panes.voiceMail = [](CMainFrame& frame) -> std::unique_ptr<CConsoleWndBase> {
        WinProfile* profile = frame.App().GetProfile();
        auto pane = std::make_unique<CHalyxVoiceMailWnd>(
            profile != nullptr ? profile->GetVoiceMailFolder() : std::string());
        if (!pane->Create(frame.Handle())) {
            return nullptr;
        }
        // The call manager is handed the pane as its file views.
        if (frame.CallManager() != nullptr) {
            frame.CallManager()->SetFileViews(pane.get());
        }
        // The contacts pane is made before this one.
        if (auto* contacts = dynamic_cast<CHalyxContactsWnd*>(frame.ContactsPane())) {
            // The first callback tells whether the contacts pane shows its speed-dial kind and is
            // visible; the second refreshes that pane. Both capture the raw pane pointer.
            pane->SetContactViews(
                [contacts] { return contacts->Kind() == kSpeedDialKind && contacts->isVisible(); },
                [contacts] { contacts->RefreshContacts(); });
        }
        return pane;
    };
    panes.contacts = [](CMainFrame& frame) -> std::unique_ptr<CConsoleWndBase> {
        WinProfile* profile = frame.App().GetProfile();
        CContactStore* store = profile != nullptr ? profile->GetContactStore() : nullptr;
        auto pane = std::make_unique<CHalyxContactsWnd>(store);
        // The layout is passed as null when there is no profile.
        if (!pane->Create(profile != nullptr ? &profile->GetLayout() : nullptr, frame.Handle())) {
            return nullptr;
        }
        if (store != nullptr) {
            // The loaders' notices reach the pane through the application's relay.
            const uintptr_t key = frame.App().RegisterRelayTarget(pane->NoticeTarget());
            // The store is told the loop's handle and the relay key that leads back to this pane.
            store->SetNotificationTarget(frame.App().Loop().Handle(), key);
        }
        return pane;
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
    panes.watchView = [](CMainFrame& frame, QWidget* parent) -> QWidget* {
        auto* view = new CHalyxWatchView(  // the parent owns it
            [&frame]() -> HudLine* {
                return frame.CallManager() != nullptr ? frame.CallManager()->FindLine(0) : nullptr;
            },
            parent);
        WinProfile* profile = frame.App().GetProfile();
        WinConfig* config = profile != nullptr ? profile->GetConfig() : nullptr;
        // Without a config, the environment keeps its default members.
        CardEnvironment environment;
        if (config != nullptr) {
            environment.config = &config->GetHudConfig();
            environment.statuses = &config->GetPresenceStatusList();
        }
        // The view takes ownership of the requests object.
        view->SetEnvironment(environment, std::make_unique<ProgramCardRequests>(frame));
        return view;
    };
    panes.cancelCardHover = [](QWidget& watchView) {
        for (CCardListCtrl* list : watchView.findChildren<CCardListCtrl*>()) {
            // Every card list under the view is told the hover has ended.
            list->OnCardHover(false, nullptr);
        }
    };
    return panes;
}
