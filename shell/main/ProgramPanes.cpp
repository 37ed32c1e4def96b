#include "shell/main/ProgramPanes.h"

#include <memory>

#include "calls/CCallManager.h"
#include "dialer/CHalyxDialer.h"
#include "shell/CHalyxApp.h"
#include "shell/CMainFrame.h"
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
    return panes;
}
