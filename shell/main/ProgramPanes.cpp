#include "shell/main/ProgramPanes.h"

#include <memory>

#include "calls/CCallManager.h"
#include "dialer/CHalyxDialer.h"
#include "platform/MessageLoop.h"
#include "shell/CHalyxApp.h"
#include "shell/CMainFrame.h"
#include "shell/panes/CHalyxContactsWnd.h"
#include "shell/panes/CHalyxHistory.h"
#include "shell/panes/CHalyxVoiceMailWnd.h"
#include "shell/panes/ContactsPaneRules.h"
#include "store/CContactStore.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"

PaneFactory ProgramPanes() {
    PaneFactory panes;
    // A kind without a maker shows a plain pane.
    panes.dialer = [](CMainFrame& frame) -> std::unique_ptr<CConsoleWndBase> {
        CCallManager* manager = frame.CallManager();
        if (manager == nullptr) {
            return nullptr;
        }
        WinProfile* profile = frame.App().GetProfile();
        auto dialer = std::make_unique<CHalyxDialer>(
            *manager, frame.App().Loop(), profile != nullptr ? profile->GetConfig() : nullptr,
            profile != nullptr ? profile->GetDialRules() : nullptr,
            profile != nullptr ? profile->GetContactStore() : nullptr);
        if (!dialer->Create()) {
            return nullptr;
        }
        return dialer;
    };
    panes.history = [](CMainFrame& frame) -> std::unique_ptr<CConsoleWndBase> {
        WinProfile* profile = frame.App().GetProfile();
        WinConfig* config = profile != nullptr ? profile->GetConfig() : nullptr;
        auto pane = std::make_unique<CHalyxHistory>(
            profile != nullptr ? profile->GetHistoryManager() : nullptr,
            config != nullptr ? &config->GetHudConfig() : nullptr);
        if (!pane->Create(frame.Handle())) {
            return nullptr;
        }
        return pane;
    };
    panes.voiceMail = [](CMainFrame& frame) -> std::unique_ptr<CConsoleWndBase> {
        WinProfile* profile = frame.App().GetProfile();
        auto pane = std::make_unique<CHalyxVoiceMailWnd>(
            profile != nullptr ? profile->GetVoiceMailFolder() : std::string());
        if (!pane->Create(frame.Handle())) {
            return nullptr;
        }
        if (frame.CallManager() != nullptr) {
            frame.CallManager()->SetFileViews(pane.get());
        }
        // The contacts pane is made before this one.
        if (auto* contacts = dynamic_cast<CHalyxContactsWnd*>(frame.ContactsPane())) {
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
        if (!pane->Create(profile != nullptr ? &profile->GetLayout() : nullptr, frame.Handle())) {
            return nullptr;
        }
        if (store != nullptr) {
            // The loaders' notices reach the pane through the application's relay.
            const uintptr_t key = frame.App().RegisterRelayTarget(pane->NoticeTarget());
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
    return panes;
}
