#include "frame/CMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QPointer>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "calls/CardViewServices.h"
#include "calls/DialerServices.h"
#include "calls/FileViewServices.h"
#include "calls/VoiceMessage.h"
#include "controls/CDimWnd.h"
#include "controls/ModalFocusKeeper.h"
#include "controls/PopupEscapeKey.h"
#include "controls/ShownText.h"
#include "controls/WindowUtilities.h"
#include "desktop/QtNotificationArea.h"
#include "desktop/SpokenNotice.h"
#include "frame/CConsoleWndBase.h"
#include "frame/CDragDropMgr.h"
#include "frame/CHalyxMenu.h"
#include "frame/CallManagerRoutedCalls.h"
#include "frame/ConsoleKeys.h"
#include "frame/FrameChrome.h"
#include "frame/FrameClientArea.h"
#include "frame/FrameIds.h"
#include "frame/FrameMenus.h"
#include "frame/FrameTaskbar.h"
#include "frame/FrameUpdateCheck.h"
#include "frame/HandedNumber.h"
#include "frame/KeyListDialog.h"
#include "frame/MainFrameMessages.h"
#include "frame/MainFrameRouter.h"
#include "frame/MainFrameUpdateHost.h"
#include "frame/PaneKind.h"
#include "frame/RoutedDialer.h"
#include "frame/SetUpNotice.h"
#include "frame/SetupWindows.h"
#include "platform/FileOpener.h"
#include "platform/MessageLoop.h"
#include "platform/MessageTarget.h"
#include "platform/StringTable.h"
#include "platform/qt/PowerEvents.h"
#include "platform/qt/QtSoundPlayer.h"
#include "platform/qt/Screens.h"
#include "resources/Resources.h"
#include "start/CHalyxApp.h"
#include "start/StartUpRules.h"
#include "store/CContactStore.h"
#include "store/CHistoryManager.h"
#include "store/HudConfig.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"
#include "watch/WatchedPhone.h"

namespace {

// What the dimming overlay says while the console closes.
constexpr uint32_t kClosingConnectionsText = 4161;
constexpr uint32_t kSavingConfigurationText = 4162;
// The tray's notice when the window hides in it.
constexpr uint32_t kMinimizedToTrayText = 4410;
constexpr uint32_t kNotDialableText = 4189;

// The frame's own tray icon as the router and the shut-down use it.
class FrameTrayHooks final : public TrayHooks {
public:
    explicit FrameTrayHooks(CMainFrame& frame) : frame_(frame) {}
    bool HasTray() const override {
        return frame_.TrayIcon() != nullptr && frame_.TrayIcon()->IsInTray();
    }
    void HideIcon() override {
        if (CHalyxTrayIcon* tray = frame_.TrayIcon()) {
            tray->HideIcon();
        }
    }
    bool ShowBalloonTip(const std::string& text, const std::string& title, int icon,
                        int timeoutSeconds) override {
        return HasTray() && frame_.TrayIcon()->ShowBalloonTip(QString::fromStdString(text),
                                                              QString::fromStdString(title), icon,
                                                              timeoutSeconds);
    }
    std::string GetLastBalloonText() const override {
        return frame_.TrayIcon() != nullptr ? frame_.TrayIcon()->GetLastBalloonText().toStdString()
                                            : std::string();
    }
    void MinimiseToTray(QWidget& window) override {
        if (CHalyxTrayIcon* tray = frame_.TrayIcon()) {
            tray->MinimiseToTray(window);
        }
    }
    void RestoreFromTray(QWidget& window) override {
        if (CHalyxTrayIcon* tray = frame_.TrayIcon()) {
            tray->RestoreFromTray(window);
        }
    }

private:
    CMainFrame& frame_;
};

// The placement's show command of a window state: 1 normal, 2 minimized, 3 maximized.
int ShowCommandOf(Qt::WindowStates state) {
    return state.testFlag(Qt::WindowMinimized) ? 2 : state.testFlag(Qt::WindowMaximized) ? 3 : 1;
}

Qt::WindowStates StateAfter(int command, Qt::WindowStates state) {
    switch (command) {
        case CMainFrame::kScMinimize:
            return state | Qt::WindowMinimized;
        case CMainFrame::kScMaximize:
            return (state & ~Qt::WindowMinimized) | Qt::WindowMaximized;
        default:
            // A minimized window comes back as it was before; any other returns to normal.
            return state.testFlag(Qt::WindowMinimized)
                       ? state & ~Qt::WindowMinimized
                       : state & ~(Qt::WindowMaximized | Qt::WindowFullScreen);
    }
}

}  // namespace

CMainFrame::CMainFrame(CHalyxApp& app, PaneFactory panes, QWidget* parent)
    : QWidget(parent), app_(app), paneFactory_(std::move(panes)) {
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
        [this](DesktopNotifier::Kind kind, const QString& title, const QString& text) {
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
            if (!saved_ && window_) {
                FinishShutDown();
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
    router_ = std::make_unique<MainFrameRouter>(*routedCalls_, *this);
    handedNumber_ = std::make_unique<HandedNumber>(*router_, *this);
    if (!CreatePanes()) {
        return false;
    }
    // A speed-dial file the exchange left since the last run is read now; an open speed-dial
    // list shows it at once.
    if (CContactStore* contacts = profile->GetContactStore(); contacts != nullptr) {
        contacts->LoadSpeedDial();
        if (profile->GetLayout().IsPaneOn(kPaneSpeedDial) != 0 && contacts_ != nullptr &&
            paneFactory_.refreshContacts) {
            paneFactory_.refreshContacts(*contacts_);
        }
    }
    SetupWindows::Context setup;
    setup.app = &app_;
    setup.callManager = callManager_.get();
    setup.frame = this;
    setup.startConnectTimer = [this](uint32_t ms) { StartReconnectTimer(ms); };
    setup.refreshContacts = [this] {
        if (contacts_ != nullptr && paneFactory_.refreshContacts) {
            paneFactory_.refreshContacts(*contacts_);
        }
    };
    setupWindows_ = app_.MakeSetupWindows(setup);
    // A console that has no exchange to connect to says so where its cards would be, and
    // shows the way to the settings.
    setUpNotice_ = new SetUpNotice(watch_, [this] { OnSettings(); });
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
    if (history_ != nullptr && paneFactory_.clearHistory) {
        paneFactory_.clearHistory(*history_, view);
    }
}

void CMainFrame::AskClearHistory(int view) {
    if (history_ != nullptr && paneFactory_.askClearHistory) {
        paneFactory_.askClearHistory(*this, *history_, view);
    }
}

void CMainFrame::ReloadMessengerHistory() {
    if (messenger_ != nullptr && paneFactory_.clearMessages) {
        paneFactory_.clearMessages(*messenger_);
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
        case kTimerConnect: {
            StopFrameTimer(kTimerConnect);
            if (IsClosing() || !callManager_) {
                return;
            }
            const WinConfig* config = app_.GetProfile()->GetConfig();
            if (config->GetHudConfig().initialSetup != 0) {
                // The wizard runs from the loop, not from inside this timer's handler.
                QMetaObject::invokeMethod(
                    this, [this] { OnCommand(kCmdSetupWizard); }, Qt::QueuedConnection);
                return;
            }
            callManager_->EnableAutoReconnect();
            callManager_->Connect();
            break;
        }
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
            OnShutDownTick();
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

CConsoleWndBase* CMainFrame::MakePane(const PaneFactory::Make& make, int id, const char* name) {
    std::unique_ptr<CConsoleWndBase> pane = make ? make(*this) : nullptr;
    if (!pane) {
        return nullptr;
    }
    pane->setObjectName(name);
    SetControlId(pane.get(), id);
    CConsoleWndBase* window = pane.release();
    // The client area takes the pane as its child.
    window->setParent(client_);
    return window;
}

bool CMainFrame::CreateWatchView() {
    // The view serves the call manager's card calls as well.
    QWidget* view = paneFactory_.watchView ? paneFactory_.watchView(*this, client_) : nullptr;
    cardView_ = dynamic_cast<CardViewServices*>(view);
    if (cardView_ == nullptr) {
        WriteLog("Failed to create view window\n");
        delete view;
        return false;
    }
    watch_ = view;
    watch_->setObjectName("watchView");
    SetControlId(watch_, kIdWatchView);
    client_->SetWatchView(watch_);
    return true;
}

bool CMainFrame::CreatePanes() {
    if (!CreateWatchView()) {
        return false;
    }
    struct Made {
        CConsoleWndBase*& pane;
        const PaneFactory::Make& make;
        int id;
        const char* name;
        const char* failure;
    };
    const Made made[] = {
        {dialer_, paneFactory_.dialer, kIdDialer, "dialerPane", "Failed to create dialer window\n"},
        {history_, paneFactory_.history, kIdHistory, "historyPane",
         "Failed to create history window\n"},
        {messenger_, paneFactory_.messenger, kIdMessenger, "messengerPane",
         "Failed to create messenger window\n"},
        {contacts_, paneFactory_.contacts, kIdContacts, "contactsPane",
         "Failed to create contacts window\n"},
        {voiceMail_, paneFactory_.voiceMail, kIdVoiceMail, "voiceMailPane",
         "Failed to create voice mail window\n"},
    };
    for (const Made& m : made) {
        m.pane = MakePane(m.make, m.id, m.name);
        if (m.pane == nullptr) {
            WriteLog("%s", m.failure);
            return false;
        }
    }
    // The phone pane is the call manager's dialer as well.
    dialerServices_ = dynamic_cast<DialerServices*>(dialer_);
    if (dialerServices_ == nullptr) {
        WriteLog("%s", made[0].failure);
        return false;
    }
    for (CConsoleWndBase* pane : {dialer_, history_, messenger_, voiceMail_, contacts_}) {
        callManager_->AddListener(*pane);
    }
    WinLayout* layout = client_->Layout();
    // The contacts pane carries whichever contact source the layout has open.
    for (int kind : {kPaneSpeedDial, kPaneContacts, kPaneLdap}) {
        if (layout != nullptr && layout->IsPaneOn(kind) != 0) {
            contacts_->SetKind(kind);
            break;
        }
    }
    for (CConsoleWndBase* pane : {contacts_, dialer_, history_, messenger_, voiceMail_}) {
        client_->AddPane(pane);
    }
    // After the panes: the filter installed last sees a key first, before a pane's own.
    new PopupEscapeKey(*this);
    // The windows that take part in drag and drop; the lists inside the panes that serve as
    // sources are found by their control ids.
    dragDrop_->Register(watch_, CDragDropMgr::kTarget);
    dragDrop_->Register(dialer_, CDragDropMgr::kTarget);
    dragDrop_->Register(messenger_, CDragDropMgr::kTarget);
    for (int id : {kIdMessageList, kIdContactsTree, kIdCallHistoryList, kIdVoiceMailList}) {
        for (QWidget* window : client_->findChildren<QWidget*>()) {
            if (ControlIdOf(window) == id) {
                dragDrop_->Register(window, CDragDropMgr::kSource);
            }
        }
    }
    RecalcPaneLayout();
    return true;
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
    WinProfile* profile = app_.GetProfile();
    const QRect area = Screens::WorkAreaAtCursor();
    if (profile != nullptr && !area.isEmpty()) {
        WinLayout& layout = profile->GetLayout();
        const Rect work{area.left(), area.top(), area.left() + area.width(),
                        area.top() + area.height()};
        layout.mainRect = StartUpRules::FitToWorkArea(layout.mainRect, work, kFirstShowMinHeight);
        const Rect& r = layout.mainRect;
        normalRect_ = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        maximized_ = layout.showState == WinLayout::kShowMaximized;
        setGeometry(maximized_ ? area : normalRect_);
    }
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
    if (watch_ != nullptr) {
        watch_->setFocus();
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
    } else if (event->type() == QEvent::WindowStateChange && !carryingOutSysCommand_) {
        OnWindowStateChange(static_cast<QWindowStateChangeEvent*>(event)->oldState());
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
            if (record->target == watch_) {
                // A picture goes to the card under the cursor; the view ignores a number.
                SendDragDrop(watch_, message);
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
    return *dialerServices_;
}

CardViewServices& CMainFrame::CardView() {
    return *cardView_;
}

bool CMainFrame::IsClosing() const {
    return app_.ClosingFlag();
}

void CMainFrame::StartReconnectTimer(uint32_t ms) {
    if (window_ && !IsClosing()) {
        StartFrameTimer(kTimerConnect, static_cast<int>(ms), true);
    }
}

void CMainFrame::KillReconnectTimer() {
    StopFrameTimer(kTimerConnect);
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
    WriteLog("[MAIN] %s: %s\n", title.c_str(), text.c_str());
    // Without a tray the notice shows on the status line instead.
    if (!trayHooks_->ShowBalloonTip(text, title, icon, timeoutSeconds)) {
        Dialer().SetStatusText(text);
    }
}

bool CMainFrame::NotifyDesktop(DesktopNotifier::Kind kind, const QString& title,
                               const QString& text) {
    if (IsClosing()) {
        return false;
    }
    if (!isActiveWindow()) {
        QApplication::alert(this);
    }
    // A screen reader speaks it too, wherever the focus is; a message's alert speaks for itself
    // when it shows.
    if (kind != DesktopNotifier::Kind::Message) {
        SpokenNotice::Announce(this, title, text);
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

void CMainFrame::ToggleMaximizeTo(const QRect& workArea) {
    if (windowState().testFlag(Qt::WindowMaximized)) {
        // Maximized by the desktop: the desktop's restore gives the window its rectangle back.
        OnSysCommand(kScRestore);
        chrome_->LayoutCaptionButtons();
        update();
        return;
    }
    if (!maximized_ && workArea.isEmpty()) {
        return;
    }
    // What floats beside the window would stay at the old place.
    chrome_->HidePopups();
    if (!maximized_) {
        normalRect_ = geometry();
        setGeometry(workArea);
    } else {
        setGeometry(normalRect_);
    }
    maximized_ = !maximized_;
    chrome_->LayoutCaptionButtons();
    update();
}

void CMainFrame::CheckMouseOutside() {
    chrome_->CheckMouseOutside(QCursor::pos());
}

void CMainFrame::CancelCardHover() {
    if (paneFactory_.cancelCardHover && watch_ != nullptr) {
        paneFactory_.cancelCardHover(*watch_);
    }
}

void CMainFrame::OnNcRButtonUp(const QPoint& screenPoint) {
    OnCaptionMenu(screenPoint);
}

void CMainFrame::HideInTray() {
    OnShowHide();
    if (hiddenInTray_) {
        ShowBalloonTip(strings::Load(kMinimizedToTrayText), "Halyx", kBalloonInfo, 11);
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
            OnShowHide();
            return true;
        case kCmdClearIncoming:
            AskClearHistory(0);
            return true;
        case kCmdClearOutgoing:
            AskClearHistory(1);
            return true;
        case kCmdClearMissed:
            AskClearHistory(2);
            return true;
        case kCmdClearAll:
            AskClearHistory(6);
            return true;
        case kCmdSettingsSheet:
            OnSettings();
            return true;
        case kCmdCheckForUpdates:
            OnCheckForUpdates();
            return true;
        case kCmdAboutBox:
            OnAbout();
            return true;
        case kCmdKeyList:
            OnKeyList();
            return true;
        case kCmdExit:
            OnExit();
            return true;
        case kCmdSetupWizard:
            OnShowWizard();
            return true;
        default:
            return false;
    }
}

void CMainFrame::OnStatusCommand(int command) {
    WinProfile* profile = app_.GetProfile();
    WinConfig* config = profile != nullptr ? profile->GetConfig() : nullptr;
    if (config == nullptr || !router_) {
        return;
    }
    const auto& statuses = config->GetPresenceStatusList().statuses;
    const int index = StatusCommandIndex(command, statuses.size());
    if (index >= 0) {
        router_->SetOnlineStatus(config->GetHudConfig().queueSipPhone,
                                 statuses[static_cast<size_t>(index)].status);
    } else if (index == -1 && paneFactory_.editStatusText) {
        paneFactory_.editStatusText(*this);
    }
}

void CMainFrame::OnPaneCommand(int kind) {
    if (menu_ == nullptr) {
        return;
    }
    if (!menu_->TogglePane(kind)) {
        // Chosen from the console's menu, where no tip shows: the operator hears why.
        SpokenNotice::Announce(this, menu_->RefusalOf(kind));
        return;
    }
    // A pane opened from the keyboard takes the keyboard.
    for (CConsoleWndBase* pane : client_->Panes()) {
        if (pane->Kind() == kind && pane->isVisible()) {
            pane->TakeFocus();
        }
    }
}

std::vector<MenuItemModel> CMainFrame::FrameMenu(bool forTray) const {
    FrameMenuState state;
    state.connected = callManager_ && callManager_->Connection().IsConnected();
    if (paneFactory_.ownPresence) {
        // Before there are cards the own phone counts as offline, without a status.
        const OwnPresence own =
            watch_ != nullptr ? paneFactory_.ownPresence(*watch_) : OwnPresence{true, 0};
        state.ownOffline = own.offline;
        state.ownStatusCommand = own.statusCommand;
    }
    if (WinProfile* profile = app_.GetProfile(); profile != nullptr && profile->GetConfig()) {
        for (const PresenceStatus& status :
             profile->GetConfig()->GetPresenceStatusList().statuses) {
            state.statuses.push_back(status.status);
        }
    }
    // The caption is seen only while the window shows.
    state.windowShown = !forTray || (isVisible() && !hiddenInTray_);
    state.defaultCommand = forTray ? kCmdShowHide : 0;
    state.canCheckForUpdates = updates_ != nullptr;
    if (menu_ != nullptr && client_->Layout() != nullptr) {
        for (const CHalyxMenu::PaneChoice& choice : menu_->PaneChoices()) {
            state.panes.push_back({choice.kind, choice.label, choice.open});
        }
    }
    return FrameMenuModel(state);
}

void CMainFrame::OnCaptionMenu(const QPoint& globalPoint, MenuOpenedBy openedBy) {
    // The update object keeps the menu shut from the start of its check, before it has a window.
    if ((updates_ && updates_->HasUpdater()) || (setupWindows_ && setupWindows_->IsWindowOpen())) {
        return;
    }
    QPointer<CMainFrame> self(this);
    const int chosen = TrackMenuModel(FrameMenu(false), globalPoint, this, openedBy);
    if (self && chosen != 0) {
        OnCommand(chosen);
    }
}

void CMainFrame::OnCaptionMenuKey() {
    if (chrome_) {
        OnCaptionMenu(mapToGlobal(chrome_->CaptionRect().bottomLeft()), MenuOpenedBy::kKeyboard);
    }
}

int64_t CMainFrame::OnTrayNotify(uint32_t, uint32_t code) {
    if (code == kNinBalloonUserClick) {
        const QString offer = QString::fromStdString(strings::Load(533, app_.GetLanguage()));
        const QString last = QString::fromStdString(trayHooks_->GetLastBalloonText());
        if (offer.compare(last, Qt::CaseInsensitive) == 0) {
            OnCheckForUpdates();
        }
        return 1;
    }
    if (code >= kNinBalloonShow && code <= kNinBalloonTimeout) {
        return 1;
    }
    return 0;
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
    minimized_ = false;
}

// ---- connection control, power and shut-down ----

void CMainFrame::OnPowerBroadcast(int event) {
    switch (event) {
        case kPowerSuspend:
            WriteLog("System suspended.\n");
            if (window_) {
                StopFrameTimer(kTimerMouseOutside);
            }
            if (callManager_) {
                callManager_->DisconnectByUser();
            }
            break;
        case kPowerResumeAutomatic:
            WriteLog("System automatic resumed...\n");
            if (callManager_ && window_ && !IsClosing()) {
                callManager_->ResumeAfterSleep();
                StartFrameTimer(kTimerConnect, kConnectDelayMs, true);
                StartFrameTimer(kTimerMouseOutside, kMouseOutsideIntervalMs);
            }
            break;
        case kPowerBatteryLow:
            WriteLog("System battery low.\n");
            break;
        default:
            break;
    }
}

void CMainFrame::OnExit() {
    WriteLog("[MAIN] Exit\n");
    if ((setupWindows_ && setupWindows_->IsWindowOpen()) ||
        (updates_ && updates_->IsWindowOpen())) {
        return;
    }
    if (!IsClosing() && window_) {
        exitChosen_ = true;
    }
    OnEndSession();
}

void CMainFrame::OnEndSession() {
    if (IsClosing() || !window_) {
        return;
    }
    app_.SetClosingFlag();
    if (updates_) {
        updates_->Abort();
    }
    if (isVisible()) {
        ShowDimmedText(Resources::String(kClosingConnectionsText), true);
    }
    if (callManager_) {
        callManager_->BeginShutDown();
    }
    trayHooks_->HideIcon();
    if (callManager_) {
        callManager_->Disconnect(true, true);
    }
    // What the exit writes starts now, where the GUI thread does not wait for it; the window's
    // place does not change while the console closes.
    StorePlacement();
    app_.BeginExitWrites(exitChosen_);
    if (CHistoryManager* history = HistoryOrNull()) {
        history->BeginExit();
    }
    StopFrameTimer(kTimerMouseOutside);
    shutDownTicks_ = 0;
    shutDownTotalTicks_ = 0;
    StartFrameTimer(kTimerShutDown, kShutDownIntervalMs);
}

void CMainFrame::OnShutDownTick() {
    ++shutDownTotalTicks_;
    const bool overdue = shutDownTotalTicks_ >= kShutDownLimitTicks;
    if (!overdue) {
        if (callManager_ && !callManager_->Connection().IsDisconnected()) {
            return;
        }
        if (updates_ && updates_->HasUpdater()) {
            return;
        }
        // The workers' commands get a bounded number of ticks to end; the GUI thread never
        // blocks on them.
        if (++shutDownTicks_ <= kShutDownTicks && callManager_ &&
            !callManager_->WaitForCommands(0)) {
            return;
        }
    } else if (shutDownTotalTicks_ == kShutDownLimitTicks) {
        WriteLog("[MAIN] The link did not close in time: saving and closing anyway\n");
    }
    // The layout's and the history's last writes end on threads of their own while the window
    // goes on; the save that follows then finds nothing to wait for.
    if (ExitWritesPending() && shutDownTotalTicks_ < kHistoryWaitLimitTicks) {
        return;
    }
    StopFrameTimer(kTimerShutDown);
    shutDownTicks_ = 0;
    FinishShutDown();
}

void CMainFrame::ShowDimmedText(const QString& text, bool first) {
    dim_->SetText(text);
    if (dim_->isVisible()) {
        if (dim_->IsPainted()) {
            dim_->RedrawBox();
        } else {
            dim_->Timers().Set(CDimWnd::kTimerRedraw, CDimWnd::kRedrawIntervalMs);
        }
    }
    if (first) {
        dim_->Show(*this);
    }
}

void CMainFrame::StorePlacement() {
    WinLayout* layout = LayoutOrNull();
    if (layout == nullptr) {
        return;
    }
    // A maximized window is saved as maximized with the rectangle it had before, whether the
    // system or the frame's own button maximized it: the next start shows it maximized, and its
    // button gives that rectangle back.
    const bool systemMaximized = isMaximized();
    layout->showState = systemMaximized || maximized_ ? WinLayout::kShowMaximized : 0;
    const QRect g = maximized_ && !systemMaximized && normalRect_.isValid() ? normalRect_
                    : systemMaximized || isMinimized()                      ? normalGeometry()
                                                                            : geometry();
    if (g.isValid()) {
        layout->mainRect = Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
}

void CMainFrame::FinishShutDown() {
    if (saved_) {
        return;
    }
    if (dim_->isVisible()) {
        // The save keeps the loop busy: a fade still playing ends now, so that the box says
        // what happens before it starts.
        dim_->EndFade();
        ShowDimmedText(Resources::String(kSavingConfigurationText), false);
    }
    StorePlacement();
    app_.SaveConfiguration(exitChosen_);
    saved_ = true;
    hide();
    dim_->DestroyWindow();
    closed_ = true;
    // The close runs from the loop, as the system's close command would.
    QTimer::singleShot(0, this, [this] {
        OnSysCommand(kScClose);
        if (app_.MainFrame() == this) {
            QApplication::quit();
        }
    });
}

bool CMainFrame::OnSysCommand(int command) {
    return HandleSysCommand(command, windowState(), true);
}

bool CMainFrame::HandleSysCommand(int command, Qt::WindowStates before, bool carryOut) {
    switch (command) {
        case kScMinimize:
            minimized_ = true;
            break;
        case kScMaximize:
            maximized_ = true;
            minimized_ = false;
            break;
        case kScClose:
            if (!IsClosing()) {
                return false;
            }
            closed_ = true;
            close();
            return true;
        case kScRestore:
            WriteLog("Restore main form. %d\n", ShowCommandOf(before));
            if (!minimized_) {
                maximized_ = false;
            }
            minimized_ = false;
            break;
        default:
            return true;
    }
    // The window changes place: what floats beside it would stay behind.
    chrome_->HidePopups();
    if (carryOut) {
        // The state change this makes is the command itself, not another one from the desktop.
        const QScopedValueRollback<bool> carrying(carryingOutSysCommand_, true);
        setWindowState(StateAfter(command, windowState()));
    }
    return true;
}

void CMainFrame::OnWindowStateChange(Qt::WindowStates before) {
    // The desktop (its buttons and keys, the taskbar) has already changed the state: the frame
    // takes it as the command that would have made the change.
    const Qt::WindowStates now = windowState();
    const bool wasMinimized = before.testFlag(Qt::WindowMinimized);
    const bool isMinimizedNow = now.testFlag(Qt::WindowMinimized);
    const bool wasMaximized = before.testFlag(Qt::WindowMaximized);
    const bool isMaximizedNow = now.testFlag(Qt::WindowMaximized);
    if (!wasMinimized && isMinimizedNow) {
        HandleSysCommand(kScMinimize, before, false);
    } else if (wasMinimized && !isMinimizedNow) {
        HandleSysCommand(kScRestore, before, false);
    } else if (!isMinimizedNow && !wasMaximized && isMaximizedNow) {
        HandleSysCommand(kScMaximize, before, false);
    } else if (!isMinimizedNow && wasMaximized && !isMaximizedNow) {
        HandleSysCommand(kScRestore, before, false);
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Closing the window from the taskbar or the keyboard does not end the console; only the
    // exit command does.
    if (closed_ || OnSysCommand(kScClose)) {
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
    CHistoryManager* history = HistoryOrNull();
    return app_.ExitWritesPending() || (history != nullptr && history->WritesPending());
}

CHistoryManager* CMainFrame::HistoryOrNull() const {
    WinProfile* profile = app_.GetProfile();
    return profile != nullptr ? profile->GetHistoryManager() : nullptr;
}

// ---- RouterWindows ----

RoutedDialer* CMainFrame::RoutingDialer() {
    return dynamic_cast<RoutedDialer*>(dialer_);
}

bool CMainFrame::IsPaneVisible(int controlId) const {
    for (CConsoleWndBase* pane : {dialer_, history_, messenger_, contacts_, voiceMail_}) {
        if (pane != nullptr && ControlIdOf(pane) == controlId) {
            return pane->isVisible();
        }
    }
    return false;
}

int CMainFrame::LastActivePaneId() const {
    const CConsoleWndBase* last = client_->LastActivePane();
    for (CConsoleWndBase* pane : {dialer_, history_, messenger_, contacts_, voiceMail_}) {
        if (pane != nullptr && pane == last) {
            return ControlIdOf(pane);
        }
    }
    return 0;
}

void CMainFrame::SetPaneNumber(int controlId, const std::string& number, int mode) {
    for (CConsoleWndBase* pane : {dialer_, history_, messenger_, contacts_, voiceMail_}) {
        if (pane != nullptr && ControlIdOf(pane) == controlId) {
            pane->SetPhoneNumber(number, std::string(), mode);
            return;
        }
    }
}

int CMainFrame::CountPanesOn() const {
    const WinLayout* layout = LayoutOrNull();
    return layout != nullptr ? layout->CountPanesOn() : 0;
}

bool CMainFrame::IsPaneOn(int kind) const {
    const WinLayout* layout = LayoutOrNull();
    return layout != nullptr && layout->IsPaneOn(kind) != 0;
}

bool CMainFrame::IsPaneActive(int kind) const {
    const WinLayout* layout = LayoutOrNull();
    return layout != nullptr && layout->IsPaneActive(kind) != 0;
}

void CMainFrame::ActivatePane(int kind) {
    if (CConsoleWndBase* pane = FindPaneByIndex(kind)) {
        pane->SetActive(1, 1);
        client_->OnPaneActivated(*pane);
    }
}

void CMainFrame::BringForward() {
    if (hiddenInTray_) {
        trayHooks_->RestoreFromTray(*this);
        hiddenInTray_ = false;
        minimized_ = false;
        return;
    }
    if (isMinimized() || minimized_) {
        showNormal();
        minimized_ = false;
        if (!maximized_ && normalRect_.isValid()) {
            setGeometry(normalRect_);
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

void CMainFrame::PostToMessenger(uint64_t messageId, int64_t lParam) {
    if (messenger_ != nullptr && paneFactory_.messengerTarget) {
        paneFactory_.messengerTarget(*messenger_).Post(WM_SHOW_MESSENGER, messageId, lParam);
    }
}

void CMainFrame::RefreshCard(WatchedPhone& phone) {
    cardView_->RefreshCard(phone);
}

void CMainFrame::TellNumberNotDialable(const std::string& number) {
    constexpr int kShownSeconds = 10;
    ShowBalloonTip(strings::Load(kNotDialableText, {ShownNumber(number).toStdString()}), "Halyx",
                   kBalloonError, kShownSeconds);
}

void CMainFrame::OnVoiceMailDownloaded(int64_t messageId, bool succeeded,
                                       const std::string& failure) {
    if (auto* downloads = dynamic_cast<VoiceMailDownloads*>(voiceMail_)) {
        downloads->OnVoiceMailDownloaded(messageId, succeeded, failure);
    }
}
