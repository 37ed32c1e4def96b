#include "shell/main/ProgramPanes.h"

#include <memory>

#include "calls/CCallManager.h"
#include "shell/CHalyxApp.h"
#include "shell/CMainFrame.h"
#include "shell/panes/CHalyxHistory.h"
#include "shell/panes/CHalyxVoiceMailWnd.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"

PaneFactory ProgramPanes() {
    PaneFactory panes;
    // A kind without a maker shows a plain pane.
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
        return pane;
    };
    return panes;
}
