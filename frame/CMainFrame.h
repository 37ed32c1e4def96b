#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calls/ShellServices.h"
#include "controls/MenuModel.h"
#include "desktop/CHalyxTrayIcon.h"
#include "desktop/DesktopNotifier.h"
#include "desktop/TaskbarList.h"
#include "desktop/TrayHooks.h"
#include "frame/DragDropMessages.h"
#include "frame/FrameGeometry.h"
#include "frame/FramePanes.h"
#include "frame/PaneFactory.h"
#include "platform/Message.h"
#include "platform/TargetHandle.h"
#include "shutdown/FrameShutDown.h"

class CCallManager;
class CConsoleWndBase;
class CDimWnd;
class CDragDropMgr;
class CHalyxMenu;
class CHalyxApp;
class CHistoryManager;
class FileOpener;
class FrameChrome;
class KeyListDialog;
class FrameClientArea;
class FrameCommands;
class FrameConnection;
class FrameRouterWindows;
class FrameShutDownHost;
class FrameWindowState;
class FrameTaskbar;
class FrameUpdateCheck;
class HandedNumber;
class MainFrameRouter;
class MainFrameUpdateHost;
class MessageTarget;
class PowerEvents;
class QtSoundPlayer;
class RoutedCalls;
class SetUpNotice;
class SetupWindows;
struct WinLayout;

// The console's top-level window. It owns the call manager, the watch view and the five docked
// panes (FramePanes makes them from the program's makers), which its client area lays out on
// their sites from the window layout and lets the user open, close, dock and resize. It holds
// the parts that each do one of its jobs: its window state and placement (FrameWindowState), its
// menu and commands (FrameCommands), its connection to the exchange (FrameConnection), the
// request router's view of its windows (FrameRouterWindows), its tray icon (FrameTrayHooks) and
// its ordered end (FrameShutDown). It has no decoration of the desktop's: its caption and
// borders are its own (FrameChrome), and it keeps an icon in the notification area.
class CMainFrame final : public QWidget,
                         public ShellServices,
                         public DragDropWindow,
                         public TrayIconOwner {
    Q_OBJECT

public:
    // The frame's timers.
    enum Timer : uint32_t {
        kTimerShutDown = 3,      // waits for the sign-out before the frame closes
        kTimerConnect = 4,       // the first connection, and reconnections
        kTimerMouseOutside = 5,  // the pointer's leaving the application is noticed
        kTimerHoverMenu = 6,     // the pointer rested in the hover band: the menu opens
        kTimerUpdateNow = 7,     // an update accepted for now: the exit command runs
        kTimerUpdateCheck = 8,   // the automatic update check after the first connection
        kTimerHandedNumber = 9,  // a number handed from outside waits for the phone pane
    };
    // The shut-down's bounds (FrameShutDown tells what each bounds).
    static constexpr int kShutDownTicks = FrameShutDown::kCommandTicks;
    static constexpr int kShutDownIntervalMs = FrameShutDown::kIntervalMs;
    static constexpr int kShutDownLimitTicks = FrameShutDown::kLimitTicks;
    static constexpr int kHistoryWaitLimitTicks = FrameShutDown::kWritesLimitTicks;
    static constexpr int kConnectDelayMs = 1000;
    static constexpr int kMouseOutsideIntervalMs = 100;
    static constexpr int kHandedNumberIntervalMs = 500;
    // The system's power notices.
    enum PowerEvent : int { kPowerSuspend = 4, kPowerResumeAutomatic = 7, kPowerBatteryLow = 9 };
    // The window commands the frame sees.
    enum SysCommand : int {
        kScMinimize = 0xF020,
        kScMaximize = 0xF030,
        kScClose = 0xF060,
        kScRestore = 0xF120,
    };
    // Tray notifications the frame answers itself.
    enum TrayNotify : int64_t {
        kNinBalloonShow = 1026,
        kNinBalloonHide = 1027,
        kNinBalloonTimeout = 1028,
        kNinBalloonUserClick = 1029,
    };

    // The tray icon: its id (also the menu's), picture and default command.
    static constexpr uint32_t kTrayIconId = 462;
    static constexpr int kTrayIconPicture = 463;
    // The tray icon's look while the console is not connected (the taskbar overlay's picture).
    static constexpr int kTrayDisconnectedPicture = 616;
    // The program's icon: the frame's window icon.
    static constexpr int kProgramIcon = 128;
    static constexpr int kTrayDefaultCommand = 32774;

    // The client area's offset inside the frame's border and caption.
    static constexpr int kBorder = FrameGeometry::kBorder;
    static constexpr int kCaption = FrameGeometry::kCaption;

    // The panes and the watch view come from their makers when the frame is created.
    CMainFrame(CHalyxApp& app, PaneFactory panes, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Before Create: the notification area the tray icon uses and the maker of the taskbar list
    // (by default the desktop's; tests give doubles).
    void SetNotificationArea(std::unique_ptr<NotificationArea> area);
    void SetTaskbarFactory(std::function<std::unique_ptr<TaskbarList>()> factory);

    // Makes the call manager and the contents and applies the stored rectangle; false when the
    // call manager, the watch view or a pane cannot be made.
    bool Create();
    CCallManager* CallManager() const { return callManager_.get(); }
    // Where the panes and lists send their requests (empty before Create).
    TargetHandle Handle() const;
    CHalyxApp& App() const { return app_; }
    // The watch view (after Create).
    QWidget& Watch() const { return *panes_.Watch(); }

    // ---- the panes ----
    FrameClientArea& Client() const { return *client_; }
    CHalyxMenu& HoverMenu() const { return *menu_; }
    // The bottom border under the watch view, where a resting pointer opens the hover menu
    // (frame coordinates), and the menu's place over the watch view's bottom.
    QRect HoverBand() const;
    QRect HoverMenuRect() const;
    void OnHoverMenuLeave();

    // ---- caption, borders, tray and taskbar ----
    FrameChrome& Chrome() const { return *chrome_; }
    // False while the frame is still being made (its caption is made with it).
    bool HasChrome() const { return chrome_ != nullptr; }
    // Null before Create.
    CHalyxTrayIcon* TrayIcon() const { return tray_.get(); }
    // Whether the desktop shows the console's tray icon now.
    bool HasTray() const { return trayHooks_->HasTray(); }
    // A notice the operator must not miss (a message, a missed call, new voice mail, an update).
    // Where there is no tray, or the window is hidden or minimised, it goes to the desktop's
    // notification service, and clicking it brings the console forward; the window asks for the
    // desktop's attention while it is not the active one. True when the desktop was sent it.
    bool NotifyDesktop(DesktopNotifier::Kind kind, const ShownString& title,
                       const ShownString& text);
    // Null before Create.
    DesktopNotifier* Notifier() const { return notifier_.get(); }
    FrameTaskbar& Taskbar() const { return *taskbar_; }
    // The frame's own maximize: the window covers the work area of the screen under the
    // cursor, and the next toggle gives back exactly the rectangle it had.
    void ToggleMaximize();
    void ToggleMaximizeTo(const QRect& workArea);
    bool IsMaximized() const;
    QRect NormalRect() const;
    // Timer 5.
    void CheckMouseOutside();
    // The caption's menu at a screen point.
    void OnNcRButtonUp(const QPoint& screenPoint);
    // The caption's tray button: hidden into the tray with a notice that says where it went.
    void HideInTray();
    // A card's pending pop-up is cancelled: the pointer is on the frame's border.
    void CancelCardHover();
    // The frame's timers; the interval of a running one, -1 when it is not running.
    void StartFrameTimer(uint32_t id, int intervalMs, bool once = false);
    void StopFrameTimer(uint32_t id);
    int FrameTimerInterval(uint32_t id) const;
    CDragDropMgr& DragDrop() const { return *dragDrop_; }
    // The drag-and-drop conversation: the source builds the payload, a target is asked only
    // while connected, and a dropped number goes to the pane it was dropped on.
    int64_t OnDragDropMessage(const DragDropMessage& message) override;
    // The pane windows by control id (null until created).
    CConsoleWndBase* DialerPane() const { return panes_.Dialer(); }
    CConsoleWndBase* HistoryPane() const { return panes_.History(); }
    CConsoleWndBase* MessengerPane() const { return panes_.Messenger(); }
    CConsoleWndBase* ContactsPane() const { return panes_.Contacts(); }
    CConsoleWndBase* VoiceMailPane() const { return panes_.VoiceMail(); }
    void ShowPane(int kind, bool open);
    void RecalcPaneLayout();
    int CountOpenPanes();
    CConsoleWndBase* FindPaneByIndex(int kind) const;

    // The frame's numbered timers (tests call it directly).
    void OnTimer(uint32_t id);
    bool IsTimerRunning(uint32_t id) const;

    // ---- requests, commands and the frame's menu ----
    MainFrameRouter& Router() const { return *router_; }
    MainFrameRouter* RouterOrNull() const { return router_.get(); }
    // The makers the frame was given, with the panes' and the watch view's hooks.
    const PaneFactory& PaneMakers() const { return panes_.Makers(); }
    // Null before Create.
    QWidget* WatchOrNull() const { return panes_.Watch(); }
    // A number from outside (the command line, a second start): the window comes forward and
    // the number goes into the phone pane as soon as the pane takes calls (timer 9 looks again
    // while it waits). A newer number replaces one that waits.
    void TakeNumber(const std::string& number);
    // The handed number that still waits for the phone pane; empty when none.
    std::string WaitingNumber() const;
    // The frame's commands (menu, tray, caption); false for an id that is not the frame's.
    bool OnCommand(int id);
    // The frame's menu as the tray icon shows it (with its default item) or the caption.
    std::vector<MenuItemModel> FrameMenu(bool forTray) const;
    // A right click in the caption: the frame's menu at the point, not while the settings sheet
    // is open or an update object exists (a check running in the background included).
    void OnCaptionMenu(const QPoint& globalPoint, MenuOpenedBy openedBy = MenuOpenedBy::kPointer);
    // The caption's menu opened by its key (F10), under the caption's left end.
    void OnCaptionMenuKey();
    // Hides the window into the tray or brings it back.
    void OnShowHide();
    bool IsHiddenInTray() const { return hiddenInTray_; }
    // What the shut-down and the router ask of the tray icon; borrowed, null restores the
    // frame's own tray icon. Its owner sets it back to null before it goes.
    void SetTrayHooks(TrayHooks* hooks);
    TrayHooks& CurrentTrayHooks() const { return *trayHooks_; }

    // ---- connection control, power and shut-down ----
    void OnPowerBroadcast(int event);
    // The exit command: refused while a settings, wizard or update window is open. The operator
    // chose it, so the save may ask.
    void OnExit();
    // The session ends (logout, SIGTERM): the exit's save path runs whatever window is open, and
    // asks nothing, for nobody is there to answer.
    void OnEndSession();
    // A window command, carried out unless it was swallowed (then false). The desktop's own
    // minimise, maximise and restore reach the frame as these commands too.
    bool OnSysCommand(int command);
    bool IsMinimizedFlag() const;
    bool IsMaximizedFlag() const { return IsMaximized(); }
    CDimWnd& Dimmer() const { return *dim_; }
    // The configuration was saved by the shut-down (or the end of the session).
    bool IsSaved() const;
    // The shut-down saved: the window hides and closes from the loop, and the program ends with
    // it when it is the program's frame.
    void CloseSaved();
    // The window's placement into the layout: its normal rectangle and whether it is maximized.
    void StorePlacement();
    // The exit's writes that run on threads of their own (the layout, the history's last) are
    // still under way; the shut-down's ticks wait for them. What the history's writer has done
    // is taken over here.
    bool ExitWritesPending();

    // The settings sheet, the setup wizard and the about box (commands 32775, 32776, 32772).
    void OnSettings();
    void OnShowWizard();
    void OnAbout();
    void OnKeyList();
    SetupWindows* Setup() const { return setupWindows_.get(); }
    // The card area's notice while the console is not set up (after Create).
    SetUpNotice& NotSetUpNotice() const { return *setUpNotice_; }
    // Shows or hides that notice by the profile's settings.
    void ShowSetUpState();
    // The update check command; the frame's update side (null when the program has no updater).
    void OnCheckForUpdates();
    FrameUpdateCheck* Updates() const { return updates_.get(); }

    // ---- ShellServices ----
    DialerServices& Dialer() override;
    CardViewServices& CardView() override;
    bool IsClosing() const override;
    void StartReconnectTimer(uint32_t ms) override;
    // The operator connects or disconnects by hand: no automatic connection is pending.
    void KillReconnectTimer();
    bool WantsBalloonTimer() const override;
    void StartBalloonTimer(uint32_t ms) override;
    void UpdateThumbBar(bool connected) override;
    bool HasTaskbar() const override;
    bool IsDisconnectedOverlayShown() const override;
    void ShowDisconnectedOverlay(const std::string& description) override;
    void RemoveDisconnectedOverlay() override;
    void ShowBalloonTip(const std::string& text, const std::string& title, int icon,
                        int timeoutSeconds) override;
    // The same for a text already prepared for the screen (one that names a party or a number).
    void ShowBalloonTip(const ShownString& text, const std::string& title, int icon,
                        int timeoutSeconds);
    void ClearHistory(int view) override;
    // The menu's Clear History: the same, once the operator said yes to it.
    void AskClearHistory(int view);
    void ReloadMessengerHistory() override;

    // ---- TrayIconOwner ----
    // The tray icon's notification: 1 when the frame handled it, 0 when the icon handles it.
    int64_t OnTrayNotify(uint32_t iconId, uint32_t code) override;
    QWidget* OpenDialogWindow() const override;
    std::vector<MenuItemModel> TrayMenu() override;
    void OnTrayCommand(int command) override;
    QWidget& TrayOwnerWindow() override { return *this; }

    // ---- the request router's view of the windows ----
    // The layout's open panes.
    int CountPanesOn() const;
    bool IsPaneOn(int kind) const;
    // Brings the main window forward: back from the tray or from the minimized state, else
    // activated and raised.
    void BringForward();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int64_t HandleMessage(Message& message);
    // After a drop or an abort every drag source forgets the drag.
    void EndDragAtSources();
    WinLayout* LayoutOrNull() const;
    void ApplyMinimumSize(int width, int height);

    void FollowWatchView();
    // The stored rectangle is fitted to the work area once more, or the frame covers it when it
    // was saved maximized.
    void OnFirstShow();

    CHalyxApp& app_;
    FramePanes panes_;
    std::unique_ptr<FrameWindowState> windowState_;
    std::unique_ptr<FrameCommands> commands_;
    std::unique_ptr<FrameConnection> connection_;
    std::unique_ptr<FrameRouterWindows> routerWindows_;
    std::unique_ptr<FrameShutDownHost> shutDownHost_;
    std::unique_ptr<FrameShutDown> shutDown_;

    FrameClientArea* client_ = nullptr;  // child widget
    CHalyxMenu* menu_ = nullptr;         // child widget, raised over the client area
    std::unique_ptr<FrameChrome> chrome_;
    std::unique_ptr<FrameTaskbar> taskbar_;
    std::unique_ptr<NotificationArea> notificationArea_;  // until the tray icon takes it
    std::unique_ptr<CHalyxTrayIcon> tray_;
    std::unique_ptr<DesktopNotifier> notifier_;
    std::unique_ptr<TrayHooks> ownTrayHooks_;  // over tray_
    TrayHooks* trayHooks_ = nullptr;
    std::map<uint32_t, int> frameTimers_;
    SetUpNotice* setUpNotice_ = nullptr;  // child of the watch view
    QPointer<KeyListDialog> keyList_;
    bool firstShow_ = true;
    std::unique_ptr<MessageTarget> window_;
    std::unique_ptr<QtSoundPlayer> soundPlayer_;
    std::unique_ptr<FileOpener> fileOpener_;
    std::unique_ptr<CCallManager> callManager_;
    std::unique_ptr<CDragDropMgr> dragDrop_;
    std::unique_ptr<SetupWindows> setupWindows_;
    std::unique_ptr<MainFrameUpdateHost> updateHost_;
    std::unique_ptr<FrameUpdateCheck> updates_;
    std::unique_ptr<RoutedCalls> routedCalls_;
    std::unique_ptr<MainFrameRouter> router_;
    std::unique_ptr<HandedNumber> handedNumber_;
    CDimWnd* dim_ = nullptr;        // child widget, raised over everything
    PowerEvents* power_ = nullptr;  // child object
    bool hiddenInTray_ = false;
};
