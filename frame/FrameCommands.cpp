/*
 * Carries out the frame's menu commands and builds the menu that the caption and the tray icon
 * show. OnCommand sends ids in the status and pane ranges to their own handlers and the rest to
 * the frame's own actions. FrameMenu gathers the connection, the own presence, the configured
 * statuses and the panes into a FrameMenuState and turns it into items with FrameMenuModel.
 * OnCaptionMenu tracks that menu and feeds the chosen id back into OnCommand, and OnTrayNotify
 * decides which balloon notices the frame takes over from the icon.
 */
#include "frame/FrameCommands.h"

#include <QPointer>

#include "calls/CCallManager.h"
#include "desktop/SpokenNotice.h"
#include "desktop/TrayHooks.h"
#include "frame/CConsoleWndBase.h"
#include "frame/CHalyxMenu.h"
#include "frame/CMainFrame.h"
#include "frame/FrameChrome.h"
#include "frame/FrameClientArea.h"
#include "frame/FrameMenus.h"
#include "frame/FrameUpdateCheck.h"
#include "frame/SetupWindows.h"
#include "paneids/FrameIds.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "router/MainFrameRouter.h"
#include "start/CHalyxApp.h"

namespace {}  // namespace

bool FrameCommands::OnCommand(int id) {
    // The two ranges are tested before the switch, so an id inside them never reaches the frame's
    // own actions. A pane id is passed on as the pane kind, which is its offset from
    // kCmdPaneFirst.
    if (id >= kCmdStatusFirst && id <= kCmdStatusLast) {
        OnStatusCommand(id);
        return true;
    }
    if (id >= kCmdPaneFirst && id <= kCmdPaneLast) {
        OnPaneCommand(id - kCmdPaneFirst);
        return true;
    }
    switch (id) {
        case kCmdShowHide:
            frame_.OnShowHide();
            return true;
        case kCmdClearIncoming:
            frame_.AskClearHistory(0);
            return true;
        case kCmdClearOutgoing:
            frame_.AskClearHistory(1);
            return true;
        case kCmdClearMissed:
            frame_.AskClearHistory(2);
            return true;
        case kCmdClearAll:
            frame_.AskClearHistory(6);
            return true;
        case kCmdSettingsSheet:
            frame_.OnSettings();
            return true;
        case kCmdCheckForUpdates:
            frame_.OnCheckForUpdates();
            return true;
        case kCmdAboutBox:
            frame_.OnAbout();
            return true;
        case kCmdKeyList:
            frame_.OnKeyList();
            return true;
        case kCmdExit:
            frame_.OnExit();
            return true;
        case kCmdSetupWizard:
            frame_.OnShowWizard();
            return true;
        default:
            return false;
    }
}

void FrameCommands::OnStatusCommand(int command) {
    WinProfile* profile = frame_.App().GetProfile();
    WinConfig* config = profile != nullptr ? profile->GetConfig() : nullptr;
    MainFrameRouter* router = frame_.RouterOrNull();
    // Without a profile's config or a router there is nothing to set, and the command is dropped
    // silently.
    if (config == nullptr || router == nullptr) {
        return;
    }
    const auto& statuses = config->GetPresenceStatusList().statuses;
    // StatusCommandIndex gives the status's index in the configured list, -1 for the status-text
    // entry after the statuses, and -2 for an id outside both, which is ignored here.
    const int index = StatusCommandIndex(command, statuses.size());
    if (index >= 0) {
        router->SetOnlineStatus(config->GetHudConfig().queueSipPhone,
                                statuses[static_cast<size_t>(index)].status);
    } else if (index == -1 && frame_.PaneMakers().editStatusText) {
        frame_.PaneMakers().editStatusText(frame_);
    }
}

void FrameCommands::OnPaneCommand(int kind) {
    CHalyxMenu& menu = frame_.HoverMenu();
    FrameClientArea& client = frame_.Client();
    const CConsoleWndBase* closing = nullptr;
    // If more than one visible pane has the kind, the last one in the pane list is the one taken.
    for (const CConsoleWndBase* pane : client.Panes()) {
        if (pane->Kind() == kind && pane->isVisible()) {
            closing = pane;
        }
    }
    // Taken before the pane goes: the round is read from where the panes stand.
    const QPointer<QWidget> next = closing != nullptr ? client.NextInRound(*closing) : nullptr;
    // When TogglePane returns false the menu refused the change, and only the spoken refusal
    // follows.
    if (!menu.TogglePane(kind)) {
        // Chosen from the console's menu, where no tip shows: the operator hears why.
        SpokenNotice::Announce(&frame_, menu.RefusalOf(kind));
        return;
    }
    if (closing != nullptr) {
        // The keyboard of a closed pane would fall to whatever Qt finds next, unnamed: it goes
        // on to the pane F6 goes to, which a reader names, after the news of the close.
        SpokenNotice::Announce(
            &frame_, QString::fromStdString(strings::Load(StringId::kPaneClosedNotice,
                                                          {menu.PaneLabel(kind).toStdString()})));
        // The next area takes the keyboard only if it still exists and is visible after the
        // toggle.
        if (next != nullptr && next->isVisible()) {
            client.FocusArea(*next);
        }
        return;
    }
    // A pane opened from the keyboard takes the keyboard.
    for (CConsoleWndBase* pane : client.Panes()) {
        if (pane->Kind() == kind && pane->isVisible()) {
            pane->TakeFocus();
        }
    }
}

std::vector<MenuItemModel> FrameCommands::FrameMenu(bool forTray) const {
    FrameMenuState state;
    const CCallManager* calls = frame_.CallManager();
    // Without a call manager the menu is built as disconnected, and FrameMenuModel then leaves out
    // the status submenu.
    state.connected = calls != nullptr && calls->Connection().IsConnected();
    const PaneFactory& makers = frame_.PaneMakers();
    if (makers.ownPresence) {
        // Before there are cards the own phone counts as offline, without a status.
        QWidget* watch = frame_.WatchOrNull();
        const OwnPresence own =
            watch != nullptr ? makers.ownPresence(*watch) : OwnPresence{true, 0};
        state.ownOffline = own.offline;
        state.ownStatusCommand = own.statusCommand;
    }
    // The statuses are listed in the config's order, so a status's position matches the command
    // offset that StatusCommandIndex decodes.
    if (WinProfile* profile = frame_.App().GetProfile();
        profile != nullptr && profile->GetConfig()) {
        for (const PresenceStatus& status :
             profile->GetConfig()->GetPresenceStatusList().statuses) {
            state.statuses.push_back(status.status);
        }
    }
    // The caption is seen only while the window shows.
    state.windowShown = !forTray || (frame_.isVisible() && !frame_.IsHiddenInTray());
    // Only the tray's menu has a default item, Show/Hide. A value of 0 marks none, because
    // FrameMenuModel skips id 0.
    state.defaultCommand = forTray ? kCmdShowHide : 0;
    state.canCheckForUpdates = frame_.Updates() != nullptr;
    // Without a window layout no pane choices are gathered, and FrameMenuModel adds the Panes
    // submenu only for a non-empty list.
    if (frame_.Client().Layout() != nullptr) {
        for (const CHalyxMenu::PaneChoice& choice : frame_.HoverMenu().PaneChoices()) {
            state.panes.push_back({choice.kind, choice.label, choice.open});
        }
    }
    return FrameMenuModel(state);
}

void FrameCommands::OnCaptionMenu(const QPoint& globalPoint, MenuOpenedBy openedBy) {
    // The update object keeps the menu shut from the start of its check, before it has a window.
    const FrameUpdateCheck* updates = frame_.Updates();
    const SetupWindows* setup = frame_.Setup();
    if ((updates != nullptr && updates->HasUpdater()) ||
        (setup != nullptr && setup->IsWindowOpen())) {
        return;
    }
    // The menu runs its own loop, and the frame can be destroyed before it returns. The guard
    // keeps OnCommand from running on a dead frame, and a result of 0 means nothing was chosen.
    QPointer<CMainFrame> alive(&frame_);
    const int chosen = TrackMenuModel(FrameMenu(false), globalPoint, &frame_, openedBy);
    if (alive && chosen != 0) {
        OnCommand(chosen);
    }
}

void FrameCommands::OnCaptionMenuKey() {
    // Without its chrome the frame has no caption, and the key opens nothing.
    if (frame_.HasChrome()) {
        OnCaptionMenu(frame_.mapToGlobal(frame_.Chrome().CaptionRect().bottomLeft()),
                      MenuOpenedBy::kKeyboard);
    }
}

int64_t FrameCommands::OnTrayNotify(uint32_t code) {
    // A click on a balloon runs the update check only when the balloon last shown carried the
    // new-version text, compared without regard to case.
    if (code == CMainFrame::kNinBalloonUserClick) {
        const QString offer = QString::fromStdString(
            strings::Load(StringId::kNewVersionAvailable, frame_.App().GetLanguage()));
        const QString last = QString::fromStdString(frame_.CurrentTrayHooks().GetLastBalloonText());
        if (offer.compare(last, Qt::CaseInsensitive) == 0) {
            frame_.OnCheckForUpdates();
        }
        return 1;
    }
    // Other balloon notices from show to timeout are reported as handled, so the icon does nothing
    // more with them. Every other code returns 0.
    if (code >= CMainFrame::kNinBalloonShow && code <= CMainFrame::kNinBalloonTimeout) {
        return 1;
    }
    return 0;
}
