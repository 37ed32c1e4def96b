#include "frame/CMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QMoveEvent>
#include <QShortcut>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "calls/CardViewServices.h"
#include "calls/DialerServices.h"
#include "calls/FileViewServices.h"
#include "contacts/CContactStore.h"
#include "controls/CDimWnd.h"
#include "controls/ModalFocusKeeper.h"
#include "controls/PopupEscapeKey.h"
#include "controls/ShownText.h"
#include "desktop/QtNotificationArea.h"
#include "desktop/SpokenNotice.h"
#include "frame/CConsoleWndBase.h"
#include "frame/CDragDropMgr.h"
#include "frame/CHalyxMenu.h"
#include "frame/FrameChrome.h"
#include "frame/FrameClientArea.h"
#include "frame/FrameCommands.h"
#include "frame/FrameConnection.h"
#include "frame/FramePanes.h"
#include "frame/FrameRouterWindows.h"
#include "frame/FrameShutDownHost.h"
#include "frame/FrameTaskbar.h"
#include "frame/FrameTrayHooks.h"
#include "frame/FrameUpdateCheck.h"
#include "frame/FrameWindowState.h"
#include "frame/MainFrameUpdateHost.h"
#include "frame/SetUpNotice.h"
#include "frame/SetupWindows.h"
#include "frame/StatusLine.h"
#include "keys/ConsoleKeys.h"
#include "keys/KeyListDialog.h"
#include "paneids/PaneKind.h"
#include "platform/FileOpener.h"
#include "platform/MessageLoop.h"
#include "platform/MessageTarget.h"
#include "platform/StringTable.h"
#include "platform/qt/PowerEvents.h"
#include "platform/qt/QtSoundPlayer.h"
#include "platform/qt/Screens.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "resources/Resources.h"
#include "router/CallManagerRoutedCalls.h"
#include "router/HandedNumber.h"
#include "router/MainFrameMessages.h"
#include "router/MainFrameRouter.h"
#include "shutdown/FrameShutDown.h"
#include "start/CHalyxApp.h"

namespace {}  // namespace

CMainFrame::CMainFrame(CHalyxApp& app, PaneFactory panes, QWidget* parent)
    : QWidget(parent),
      app_(app),
      panes_(std::move(panes)),
      windowState_(std::make_unique<FrameWindowState>(*this)),
      commands_(std::make_unique<FrameCommands>(*this)),
      connection_(std::make_unique<FrameConnection>(*this)),
      routerWindows_(std::make_unique<FrameRouterWindows>(*this, panes_)),
      shutDownHost_(std::make_unique<FrameShutDownHost>(*this)),
      shutDown_(std::make_unique<FrameShutDown>(*shutDownHost_)) {
    setObjectName("mainFrame");
    setWindowTitle(QString::fromStdString(app.GetProductTitle()));
    // The program's logo, as the caption, the tray and the About box show it.
    setWindowIcon(Resources::Icon(kProgramIcon));
    // The caption and the borders are the frame's own.
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    client_ = new FrameClientArea(
        [this]() -> WinLayout* {
            WinProfile* profile = app_.GetProfile();
            return profile != nullptr ? &profile->GetLayout() : nullptr;
        },
        this);
    client_->SetMinimumSizeHandler([this](int w, int h) { ApplyMinimumSize(w, h); });
    menu_ = new CHalyxMenu(this);
    menu_->SetLayoutSource([this] { return client_->Layout(); });
    menu_->SetShowPane([this](int kind, bool open) { ShowPane(kind, open); });
    menu_->SetLeaveHandler([this] { OnHoverMenuLeave(); });
    client_->SetPaneShownHandler([this](int kind, bool open) { menu_->SetItemOn(kind, open); });
    client_->SetLayoutDoneHandler([this] { FollowWatchView(); });
    client_->SetDesktopNoticeHandler(
        [this](DesktopNotifier::Kind kind, const ShownString& title, const ShownString& text) {
            NotifyDesktop(kind, title, text);
        });
    dragDrop_ = std::make_unique<CDragDropMgr>();
    dragDrop_->SetFrame(this);
    chrome_ = std::make_unique<FrameChrome>(*this);
    // F10 opens the caption's menu from the keyboard, where a desktop application's menu opens;
    // the arrow keys, Enter and Escape then work it.
    auto* menuKey = new QShortcut(this);
    menuKey->setKeys(KeysOf(ConsoleKey::kConsoleMenu));
    menuKey->setContext(Qt::WindowShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] { OnCaptionMenuKey(); });
    // F1 lists the keys, as a desktop application's help key does.
    auto* keyListKey = new QShortcut(this);
    keyListKey->setKeys(KeysOf(ConsoleKey::kKeyList));
    keyListKey->setContext(Qt::WindowShortcut);
    connect(keyListKey, &QShortcut::activated, this, [this] { OnKeyList(); });
    // An alert never takes the keyboard and goes by itself: this key reaches the last message
    // wherever the keyboard is.
    auto* lastMessageKey = new QShortcut(this);
    lastMessageKey->setKeys(KeysOf(ConsoleKey::kLastMessage));
    lastMessageKey->setContext(Qt::WindowShortcut);
    connect(lastMessageKey, &QShortcut::activated, this, [this] {
        if (window_) {
            window_->Handle().Send(Message(WM_SHOW_MESSENGER, 0, kShowLastArrived));
        }
    });
    // A question or dialog that closes gives the keyboard back to where it was, with a window
    // manager or without one.
    new ModalFocusKeeper(this);
    taskbar_ = std::make_unique<FrameTaskbar>();
    ownTrayHooks_ = std::make_unique<FrameTrayHooks>(*this);
    trayHooks_ = ownTrayHooks_.get();
    dim_ = new CDimWnd(this);
    power_ = new PowerEvents(this);
    connect(power_, &PowerEvents::suspending, this, [this] { OnPowerBroadcast(kPowerSuspend); });
    connect(power_, &PowerEvents::resumed, this,
            [this] { OnPowerBroadcast(kPowerResumeAutomatic); });
    if (!power_->IsListening()) {
        WriteLog(
            "[MAIN] No power notices: the console does not disconnect when the system "
            "sleeps\n");
    }
    // A logout runs the exit's save path; a quit that bypassed it still saves.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this] {
            WriteLog("[MAIN] The desktop session ends\n");
            OnEndSession();
        });
        connect(gui, &QCoreApplication::aboutToQuit, this, [this] {
            if (!shutDown_->IsSaved() && window_) {
                shutDown_->Finish();
            }
        });
    }
}

CMainFrame::~CMainFrame() {
    taskbar_->Release();
    // The icon leaves the notification area before its owner goes.
    tray_.reset();
    chrome_.reset();
    // An update dialog's threads end before what they report to goes.
    updates_.reset();
    setupWindows_.reset();
    // The call manager calls into the frame's contents until it is gone.
    callManager_.reset();
    window_.reset();
}

bool CMainFrame::Create() {
    window_ = std::make_unique<MessageTarget>(app_.Loop(),
                                              [this](Message& m) { return HandleMessage(m); });
    WinProfile* profile = app_.GetProfile();
    if (profile == nullptr || profile->GetConfig() == nullptr) {
        return false;
    }
    const Rect& r = profile->GetLayout().mainRect;
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);

    soundPlayer_ = std::make_unique<QtSoundPlayer>(app_.GetSoundOutput());
    fileOpener_ = std::make_unique<FileOpener>();
    callManager_ = std::make_unique<CCallManager>(app_.Loop().GetClock());
    callManager_->SetSoundPlayer(soundPlayer_.get());
    callManager_->SetFileOpener(fileOpener_.get());
    callManager_->SetMainWindow(window_->Handle());
    callManager_->SetMediaFolder(app_.GetMediaFolder());
    if (!callManager_->Create(app_.Loop(), *this, *profile->GetConfig())) {
        WriteLog("Failed to create manager window\n");
        callManager_.reset();
        return false;
    }
    routedCalls_ = std::make_unique<CallManagerRoutedCalls>(*callManager_);
    router_ = std::make_unique<MainFrameRouter>(*routedCalls_, *routerWindows_);
    handedNumber_ = std::make_unique<HandedNumber>(*router_, *routerWindows_);
    if (!panes_.Create(*this, *client_, *callManager_, *dragDrop_)) {
        return false;
    }
    // After the panes: the filter installed last sees a key first, before a pane's own.
    new PopupEscapeKey(*this);
    RecalcPaneLayout();
    // A speed-dial file the exchange left since the last run is read now; an open speed-dial
    // list shows it at once.
    if (CContactStore* contacts = profile->GetContactStore(); contacts != nullptr) {
        contacts->LoadSpeedDial();
        if (profile->GetLayout().IsPaneOn(kPaneSpeedDial) != 0 && panes_.Contacts() != nullptr &&
            panes_.Makers().refreshContacts) {
            panes_.Makers().refreshContacts(*panes_.Contacts());
        }
    }
    SetupWindows::Context setup;
    setup.app = &app_;
    setup.callManager = callManager_.get();
    setup.frame = this;
    setup.startConnectTimer = [this](uint32_t ms) { StartReconnectTimer(ms); };
    setup.refreshContacts = [this] {
        if (panes_.Contacts() != nullptr && panes_.Makers().refreshContacts) {
            panes_.Makers().refreshContacts(*panes_.Contacts());
        }
    };
    setupWindows_ = app_.MakeSetupWindows(setup);
    // A console that has no exchange to connect to says so where its cards would be, and
    // shows the way to the settings.
    setUpNotice_ = new SetUpNotice(panes_.Watch(), [this] { OnSettings(); });
    ShowSetUpState();
    if (app_.GetUpdaterFactory() != nullptr && app_.GetSettings() != nullptr) {
        updateHost_ = std::make_unique<MainFrameUpdateHost>(app_, *this, window_->Handle(), [this] {
            return setupWindows_ && setupWindows_->IsWindowOpen();
        });
        updates_ = std::make_unique<FrameUpdateCheck>(*app_.GetSettings(),
                                                      *app_.GetUpdaterFactory(), *updateHost_,
                                                      window_->Handle(), app_.Loop().GetClock());
    }
    // No notification area (some desktops have none) is no reason not to start: the window
    // is then minimised where it would hide in the tray.
    tray_ = std::make_unique<CHalyxTrayIcon>(
        notificationArea_ ? std::move(notificationArea_) : std::make_unique<QtNotificationArea>());
    if (!tray_->Create(QStringLiteral("Halyx Console"), this, kTrayIconPicture, kTrayIconId,
                       kTrayDefaultCommand, false)) {
        WriteLog("Failed to create tray icon\n");
    }
    // Nothing is connected yet: the tray shows so until the first sign-in completes.
    tray_->SetIcon(kTrayDisconnectedPicture);
    notifier_ = app_.MakeDesktopNotifier();
    if (notifier_) {
        notifier_->SetActivated([this](DesktopNotifier::Kind kind) {
            BringForward();
            // As the tray's balloon of a new version does, its notice offers the update.
            if (kind == DesktopNotifier::Kind::Update) {
                OnCheckForUpdates();
            }
        });
    }
    callManager_->ResetReconnectAttempts();
    StartFrameTimer(kTimerConnect, kConnectDelayMs, true);
    StartFrameTimer(kTimerMouseOutside, kMouseOutsideIntervalMs);
    return true;
}

void CMainFrame::SetNotificationArea(std::unique_ptr<NotificationArea> area) {
    notificationArea_ = std::move(area);
}

void CMainFrame::SetTaskbarFactory(std::function<std::unique_ptr<TaskbarList>()> factory) {
    taskbar_ = std::make_unique<FrameTaskbar>(std::move(factory));
}

void CMainFrame::OnSettings() {
    if (setupWindows_) {
        setupWindows_->OnSettings();
    }
    ShowSetUpState();
}

void CMainFrame::OnShowWizard() {
    if (setupWindows_) {
        setupWindows_->OnShowWizard();
    }
    ShowSetUpState();
}

void CMainFrame::ShowSetUpState() {
    if (setUpNotice_ == nullptr) {
        return;
    }
    const WinProfile* profile = app_.GetProfile();
    const WinConfig* config = profile != nullptr ? profile->GetConfig() : nullptr;
    // Set up once the wizard was finished or the settings taken with OK, with a server to
    // connect to.
    const HudConfig* hud = config != nullptr ? &config->GetHudConfig() : nullptr;
    setUpNotice_->SayUnread(profile != nullptr && profile->SettingsUnread());
    setUpNotice_->setVisible(hud != nullptr && !hud->IsSetUp());
}

void CMainFrame::OnKeyList() {
    // A window beside the console's, not a modal one: the operator may try the keys it lists.
    if (keyList_ == nullptr) {
        keyList_ = new KeyListDialog(this);
    }
    keyList_->show();
    keyList_->raise();
    keyList_->activateWindow();
}

void CMainFrame::OnAbout() {
    if (setupWindows_) {
        setupWindows_->OnAbout();
    }
}

void CMainFrame::ClearHistory(int view) {
    if (panes_.History() != nullptr && panes_.Makers().clearHistory) {
        panes_.Makers().clearHistory(*panes_.History(), view);
    }
}

void CMainFrame::AskClearHistory(int view) {
    if (panes_.History() != nullptr && panes_.Makers().askClearHistory) {
        panes_.Makers().askClearHistory(*this, *panes_.History(), view);
    }
}

void CMainFrame::ReloadMessengerHistory() {
    if (panes_.Messenger() != nullptr && panes_.Makers().clearMessages) {
        panes_.Makers().clearMessages(*panes_.Messenger());
    }
}

TargetHandle CMainFrame::Handle() const {
    return window_ ? window_->Handle() : TargetHandle();
}

int64_t CMainFrame::HandleMessage(Message& message) {
    if (message.code == WM_TIMER) {
        OnTimer(static_cast<uint32_t>(message.wParam));
        return 0;
    }
    if (message.code == WM_MF_UPDATE_RESULT && updates_) {
        return updates_->OnUpdateResult(static_cast<int>(message.wParam), message.lParam);
    }
    if (message.code == WM_MF_TRAY_NOTIFY) {
        return OnTrayNotify(static_cast<uint32_t>(message.wParam),
                            static_cast<uint32_t>(message.lParam));
    }
    if (message.code == WM_MF_RELAYOUT) {
        RecalcPaneLayout();
        return 0;
    }
    bool handled = false;
    return router_ ? router_->Route(message, handled) : 0;
}

void CMainFrame::OnTimer(uint32_t id) {
    switch (id) {
        case kTimerConnect:
            connection_->OnConnectTimer();
            break;
        case kTimerHoverMenu:
            chrome_->OnHoverTimer();
            break;
        case kTimerMouseOutside:
            CheckMouseOutside();
            break;
        case kTimerUpdateNow:
            StopFrameTimer(kTimerUpdateNow);
            OnExit();
            break;
        case kTimerUpdateCheck:
            StopFrameTimer(kTimerUpdateCheck);
            if (updates_) {
                updates_->OnAutomaticCheckTimer();
            }
            break;
        case kTimerShutDown:
            shutDown_->OnTick();
            break;
        case kTimerHandedNumber:
            if (IsClosing() || !handedNumber_ || handedNumber_->Deliver()) {
                StopFrameTimer(kTimerHandedNumber);
            }
            break;
        default:
            break;
    }
}

void CMainFrame::ShowPane(int kind, bool open) {
    client_->ShowPane(kind, open);
}

void CMainFrame::RecalcPaneLayout() {
    client_->RecalcPaneLayout();
}

int CMainFrame::CountOpenPanes() {
    return client_->CountOpenPanes();
}

CConsoleWndBase* CMainFrame::FindPaneByIndex(int kind) const {
    return client_->FindPaneByIndex(kind);
}

void CMainFrame::ApplyMinimumSize(int width, int height) {
    // What the panes need never holds the window larger than the screen's work area: the
    // caption's buttons and the bottom edge stay in reach, the panes give way.
    const QRect area = Screens::WorkAreaAt(isVisible() ? geometry().center() : QCursor::pos());
    if (!area.isEmpty()) {
        width = std::min(width, area.width());
        height = std::min(height, area.height());
    }
    setMinimumSize(width, height);
    if (this->width() < width) {
        resize(width, std::max(this->height(), height));
    }
}

QRect CMainFrame::HoverBand() const {
    return chrome_->HoverBand();
}

QRect CMainFrame::HoverMenuRect() const {
    return chrome_->HoverMenuRect();
}

void CMainFrame::OnHoverMenuLeave() {
    chrome_->OnHoverMenuLeave();
}

void CMainFrame::FollowWatchView() {
    if (!menu_->IsShown()) {
        return;
    }
    const QRect place = HoverMenuRect();
    if (menu_->geometry() != place) {
        menu_->setGeometry(place);
        menu_->SetRegion(place.size(), true);
        menu_->Layout(place.width(), place.height());
        menu_->update();
    }
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect client = FrameGeometry::ClientRect(rect());
    client_->setGeometry(client.x(), client.y(), std::max(0, client.width()),
                         std::max(0, client.height()));
    if (WinProfile* profile = app_.GetProfile(); profile != nullptr && !isMinimized()) {
        const QRect g = geometry();
        profile->GetLayout().mainRect =
            Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // However the window moved (its caption dragged, the desktop's keys or its own drag), a
    // pop-up left behind would describe a row that is no longer under it.
    if (chrome_ != nullptr && event->pos() != event->oldPos()) {
        chrome_->HidePopups();
    }
}

void CMainFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (firstShow_) {
        firstShow_ = false;
        OnFirstShow();
        // The window's taskbar button exists from its first showing.
        taskbar_->OnTaskbarButtonCreated(callManager_ && callManager_->Connection().IsConnected());
    }
}

void CMainFrame::OnFirstShow() {
    windowState_->PlaceAtFirstShow(Screens::WorkAreaAtCursor());
    RecalcPaneLayout();
    // The console starts in the foreground.
    activateWindow();
}

void CMainFrame::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus goes on to the active pane, or to the watch view when none is.
    for (CConsoleWndBase* pane : client_->Panes()) {
        if (pane->IsActive() && pane->isVisible()) {
            if (!pane->hasFocus()) {
                pane->setFocus();
            }
            return;
        }
    }
    if (panes_.Watch() != nullptr) {
        panes_.Watch()->setFocus();
    }
}

void CMainFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        client_->SetFrameActive(isActiveWindow());
        if (!isActiveWindow() && !IsClosing()) {
            menu_->DestroyWindow();
            // Only a pane that holds the mouse is told: the cancel mark it leaves would
            // otherwise stop the next slide of every other pane.
            for (CConsoleWndBase* pane : client_->Panes()) {
                if (pane->IsDragging()) {
                    pane->CancelMode();
                }
            }
        }
        update();
    } else if (event->type() == QEvent::WindowStateChange) {
        windowState_->OnStateChange(static_cast<QWindowStateChangeEvent*>(event)->oldState());
    }
}

int64_t CMainFrame::OnDragDropMessage(const DragDropMessage& message) {
    const bool connected = callManager_ && callManager_->Connection().IsConnected();
    DragRecord* record = message.record;
    if (message.code == UM_DD_DRAGENTER && record != nullptr) {
        return SendDragDrop(record->source, message);
    }
    if (message.code == UM_DD_DRAGOVER && record != nullptr) {
        return connected ? SendDragDrop(record->target, message) : 0;
    }
    if (message.code == UM_DD_DRAGDROP) {
        if (record != nullptr && connected) {
            if (record->target == panes_.Watch()) {
                // A picture goes to the card under the cursor; the view ignores a number.
                SendDragDrop(panes_.Watch(), message);
            } else if (const auto* text =
                           dynamic_cast<const CDragDropText*>(record->payload.get())) {
                router_->RouteNumberToPane(text->GetData(), static_cast<int>(message.wParam));
            }
        }
        EndDragAtSources();
        return 0;
    }
    if (message.code == UM_DD_DRAGABORT) {
        EndDragAtSources();
    }
    return 0;
}

void CMainFrame::EndDragAtSources() {
    // The lists forget their running drag and show their pop-ups again.
    for (QWidget* source : dragDrop_->WindowsWith(CDragDropMgr::kSource)) {
        SendDragDrop(source, DragDropMessage{UM_DD_DRAGABORT, 0, nullptr, nullptr});
    }
}

DialerServices& CMainFrame::Dialer() {
    return *panes_.PhoneServices();
}

CardViewServices& CMainFrame::CardView() {
    return *panes_.CardView();
}

bool CMainFrame::IsClosing() const {
    return app_.ClosingFlag();
}

void CMainFrame::StartReconnectTimer(uint32_t ms) {
    connection_->StartReconnectTimer(ms);
}

void CMainFrame::KillReconnectTimer() {
    connection_->KillReconnectTimer();
}

bool CMainFrame::WantsBalloonTimer() const {
    return updates_ && updates_->IsAutomaticCheckPending();
}

void CMainFrame::StartBalloonTimer(uint32_t ms) {
    if (window_ && !IsClosing()) {
        StartFrameTimer(kTimerUpdateCheck, static_cast<int>(ms), true);
    }
}

void CMainFrame::OnCheckForUpdates() {
    if (updates_) {
        updates_->OnCheckForUpdates();
    }
}

void CMainFrame::ShowBalloonTip(const std::string& text, const std::string& title, int icon,
                                int timeoutSeconds) {
    // The core's words, which may carry a reason the system gave: prepared here, once.
    ShowBalloonTip(ShownOneLine(text), title, icon, timeoutSeconds);
}

void CMainFrame::ShowBalloonTip(const ShownString& text, const std::string& title, int icon,
                                int timeoutSeconds) {
    WriteLog("[MAIN] %s: %s\n", title.c_str(), text.Text().toUtf8().constData());
    // Without a tray the notice shows on the status line instead, whose change the phone pane
    // speaks. A balloon a reader hears nowhere else: the notice speaks it (the link's outcome
    // is told only as a balloon, once connected or why not, never on each attempt).
    if (!trayHooks_->ShowBalloonTip(text.Text().toStdString(), title, icon, timeoutSeconds)) {
        if (auto* line = dynamic_cast<StatusLine*>(panes_.Dialer())) {
            line->ShowNotice(text);
        } else {
            Dialer().SetStatusText(text.Text().toStdString());
        }
    } else if (!IsClosing()) {
        SpokenNotice::Announce(this, text.Text());
    }
}

bool CMainFrame::NotifyDesktop(DesktopNotifier::Kind kind, const ShownString& title,
                               const ShownString& text) {
    if (IsClosing()) {
        return false;
    }
    if (!isActiveWindow()) {
        QApplication::alert(this);
    }
    // A screen reader speaks it too, wherever the focus is; a message's alert speaks for itself
    // when it shows, and an update's notice comes with its balloon, which a reader hears.
    if (kind != DesktopNotifier::Kind::Message && kind != DesktopNotifier::Kind::Update) {
        SpokenNotice::Announce(this, title.Text(), text.Text());
    }
    const bool seen = trayHooks_->HasTray() && isVisible() && !isMinimized() && !hiddenInTray_;
    return !seen && notifier_ != nullptr && notifier_->Show(kind, title, text);
}

void CMainFrame::SetTrayHooks(TrayHooks* hooks) {
    trayHooks_ = hooks != nullptr ? hooks : ownTrayHooks_.get();
}

bool CMainFrame::IsTimerRunning(uint32_t id) const {
    return frameTimers_.count(id) != 0;
}

void CMainFrame::StartFrameTimer(uint32_t id, int intervalMs, bool once) {
    if (window_ && window_->SetTimer(id, std::chrono::milliseconds(intervalMs),
                                     once ? TimerMode::Once : TimerMode::Repeat)) {
        frameTimers_[id] = intervalMs;
    }
}

void CMainFrame::StopFrameTimer(uint32_t id) {
    frameTimers_.erase(id);
    if (window_) {
        window_->KillTimer(id);
    }
}

int CMainFrame::FrameTimerInterval(uint32_t id) const {
    const auto found = frameTimers_.find(id);
    return found != frameTimers_.end() ? found->second : -1;
}

// ---- caption, borders, tray and taskbar ----

void CMainFrame::UpdateThumbBar(bool connected) {
    taskbar_->UpdateThumbBar(connected);
    // The tray icon says it too: the call manager comes here when a link ends and when the
    // registration of a new one completes, and Linux taskbars have no overlay to say it.
    if (tray_) {
        tray_->SetIcon(connected ? kTrayIconPicture : kTrayDisconnectedPicture);
    }
}

bool CMainFrame::HasTaskbar() const {
    return taskbar_->HasTaskbar();
}

bool CMainFrame::IsDisconnectedOverlayShown() const {
    return taskbar_->IsOverlayShown();
}

void CMainFrame::ShowDisconnectedOverlay(const std::string& description) {
    taskbar_->ShowDisconnectedOverlay(QString::fromStdString(description));
}

void CMainFrame::RemoveDisconnectedOverlay() {
    taskbar_->HideDisconnectedOverlay();
}

void CMainFrame::ToggleMaximize() {
    ToggleMaximizeTo(Screens::WorkAreaAtCursor());
}

bool CMainFrame::IsMaximized() const {
    return windowState_->IsMaximized();
}

QRect CMainFrame::NormalRect() const {
    return windowState_->NormalRect();
}

bool CMainFrame::IsMinimizedFlag() const {
    return windowState_->IsMinimized();
}

void CMainFrame::ToggleMaximizeTo(const QRect& workArea) {
    windowState_->ToggleMaximizeTo(workArea);
}

void CMainFrame::CheckMouseOutside() {
    chrome_->CheckMouseOutside(QCursor::pos());
}

void CMainFrame::CancelCardHover() {
    if (panes_.Makers().cancelCardHover && panes_.Watch() != nullptr) {
        panes_.Makers().cancelCardHover(*panes_.Watch());
    }
}

void CMainFrame::OnNcRButtonUp(const QPoint& screenPoint) {
    OnCaptionMenu(screenPoint);
}

void CMainFrame::HideInTray() {
    OnShowHide();
    if (hiddenInTray_) {
        ShowBalloonTip(strings::Load(StringId::kMinimizedToTray), "Halyx", kBalloonInfo, 11);
    }
}

QWidget* CMainFrame::OpenDialogWindow() const {
    if (!(setupWindows_ && setupWindows_->IsWindowOpen()) &&
        !(updates_ && updates_->IsWindowOpen())) {
        return nullptr;
    }
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr) {
        return modal;
    }
    for (QDialog* dialog : findChildren<QDialog*>()) {
        if (dialog->isWindow() && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

std::vector<MenuItemModel> CMainFrame::TrayMenu() {
    return FrameMenu(true);
}

void CMainFrame::OnTrayCommand(int command) {
    OnCommand(command);
}

// ---- commands and the frame's menu ----

bool CMainFrame::OnCommand(int id) {
    return commands_->OnCommand(id);
}

std::vector<MenuItemModel> CMainFrame::FrameMenu(bool forTray) const {
    return commands_->FrameMenu(forTray);
}

void CMainFrame::OnCaptionMenu(const QPoint& globalPoint, MenuOpenedBy openedBy) {
    commands_->OnCaptionMenu(globalPoint, openedBy);
}

void CMainFrame::OnCaptionMenuKey() {
    commands_->OnCaptionMenuKey();
}

int64_t CMainFrame::OnTrayNotify(uint32_t, uint32_t code) {
    return commands_->OnTrayNotify(code);
}

void CMainFrame::OnShowHide() {
    if (!hiddenInTray_) {
        chrome_->HidePopups();
        if (!trayHooks_->HasTray()) {
            // Nowhere to hide the window: it is minimised, so it can always be found again.
            WriteLog("[MAIN] No tray to hide in: the window is minimised\n");
            OnSysCommand(kScMinimize);
            return;
        }
        trayHooks_->MinimiseToTray(*this);
        hiddenInTray_ = true;
        return;
    }
    trayHooks_->RestoreFromTray(*this);
    hiddenInTray_ = false;
    windowState_->ShownAgain();
}

// ---- connection control, power and shut-down ----

void CMainFrame::OnPowerBroadcast(int event) {
    connection_->OnPowerBroadcast(event);
}

void CMainFrame::OnExit() {
    shutDown_->OnExit();
}

void CMainFrame::OnEndSession() {
    shutDown_->Begin();
}

void CMainFrame::StorePlacement() {
    windowState_->StorePlacement();
}

bool CMainFrame::IsSaved() const {
    return shutDown_->IsSaved();
}

void CMainFrame::CloseSaved() {
    hide();
    dim_->DestroyWindow();
    windowState_->MarkClosed();
    // The close runs from the loop, as the system's close command would.
    QTimer::singleShot(0, this, [this] {
        OnSysCommand(kScClose);
        if (app_.MainFrame() == this) {
            QApplication::quit();
        }
    });
}

bool CMainFrame::OnSysCommand(int command) {
    return windowState_->OnSysCommand(command);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Closing the window from the taskbar or the keyboard does not end the console; only the
    // exit command does.
    if (windowState_->IsClosed() || OnSysCommand(kScClose)) {
        event->accept();
        return;
    }
    event->ignore();
}

WinLayout* CMainFrame::LayoutOrNull() const {
    WinProfile* profile = app_.GetProfile();
    return profile != nullptr ? &profile->GetLayout() : nullptr;
}

bool CMainFrame::ExitWritesPending() {
    return shutDown_->ExitWritesPending();
}

// ---- the request router's view ----

int CMainFrame::CountPanesOn() const {
    return routerWindows_->CountPanesOn();
}

bool CMainFrame::IsPaneOn(int kind) const {
    return routerWindows_->IsPaneOn(kind);
}

void CMainFrame::BringForward() {
    if (hiddenInTray_) {
        trayHooks_->RestoreFromTray(*this);
        hiddenInTray_ = false;
        windowState_->ShownAgain();
        return;
    }
    if (isMinimized() || windowState_->IsMinimized()) {
        showNormal();
        windowState_->ShownAgain();
        if (!windowState_->IsMaximized() && windowState_->NormalRect().isValid()) {
            setGeometry(windowState_->NormalRect());
        }
        return;
    }
    activateWindow();
    raise();
}

void CMainFrame::TakeNumber(const std::string& number) {
    if (IsClosing() || !handedNumber_) {
        return;
    }
    BringForward();
    if (handedNumber_->Take(number)) {
        StopFrameTimer(kTimerHandedNumber);
    } else if (!IsTimerRunning(kTimerHandedNumber)) {
        StartFrameTimer(kTimerHandedNumber, kHandedNumberIntervalMs);
    }
}

std::string CMainFrame::WaitingNumber() const {
    return handedNumber_ ? handedNumber_->Waiting() : std::string();
}
