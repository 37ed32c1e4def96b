/*
 * The top-level window stacks a status line over a watch summary, and Create builds the call
 * manager with its sound player, file opener and setup windows. Create must run after
 * construction. Numbered timers on a MessageTarget reach OnTimer through HandleMessage. One second
 * after Create, the connect timer either queues the setup wizard or turns on auto-reconnect and
 * connects. Closing takes two passes: the first close request is refused, sets the app's closing
 * flag, disconnects and polls; FinishShutDown saves the layout and the configuration and then
 * closes for real. ShellServices calls are answered by the status line, the watch summary or empty
 * defaults.
 */
#include "shell/CMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>

#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "platform/FileOpener.h"
#include "platform/MessageTarget.h"
#include "platform/qt/QtSoundPlayer.h"
#include "shell/CHalyxApp.h"
#include "shell/SetupWindows.h"
#include "shell/StatusLine.h"
#include "shell/WatchSummary.h"
#include "store/HudConfig.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"

CMainFrame::CMainFrame(CHalyxApp& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName("mainFrame");
    setWindowTitle(QString::fromStdString(app.GetProductTitle()));
    status_ = new StatusLine(this);
    watch_ = new WatchSummary(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(watch_, 1);
}

CMainFrame::~CMainFrame() {
    // The setup windows were handed a raw pointer to the call manager, so they are destroyed
    // before it.
    setupWindows_.reset();
    // The call manager calls into the frame's contents until it is gone.
    callManager_.reset();
    // The message target goes last because the call manager was given its handle in Create.
    window_.reset();
}

bool CMainFrame::Create() {
    // The target is made before the profile check, so it exists even when Create returns false.
    window_ = std::make_unique<MessageTarget>(app_.Loop(),
                                              [this](Message& m) { return HandleMessage(m); });
    WinProfile* profile = app_.GetProfile();
    if (profile == nullptr || profile->GetConfig() == nullptr) {
        return false;
    }
    const Rect& r = profile->GetLayout().mainRect;
    // The stored rectangle holds edges, not a size: {100, 50, 900, 650} gives an 800×600 window at
    // (100, 50).
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);

    soundPlayer_ = std::make_unique<QtSoundPlayer>();
    fileOpener_ = std::make_unique<FileOpener>();
    callManager_ = std::make_unique<CCallManager>();
    callManager_->SetSoundPlayer(soundPlayer_.get());
    callManager_->SetFileOpener(fileOpener_.get());
    callManager_->SetMainWindow(window_->Handle());
    callManager_->SetMediaFolder(app_.GetAppDataFolder() + "Media");
    if (!callManager_->Create(app_.Loop(), *this, *profile->GetConfig())) {
        // A failed manager is dropped, so the connect and shutdown timers see a null manager and
        // skip their work.
        callManager_.reset();
        return false;
    }
    SetupWindows::Context setup;
    setup.app = &app_;
    setup.callManager = callManager_.get();
    setup.frame = this;
    // The setup windows re-arm the connect timer through StartReconnectTimer, which does nothing
    // while closing.
    setup.startConnectTimer = [this](uint32_t ms) { StartReconnectTimer(ms); };
    setupWindows_ = SetupWindows::Make(setup);
    window_->SetTimer(kTimerConnect, std::chrono::milliseconds(1000), TimerMode::Once);
    return true;
}

void CMainFrame::OnSettings() {
    if (setupWindows_) {
        setupWindows_->OnSettings();
    }
}

void CMainFrame::OnShowWizard() {
    if (setupWindows_) {
        setupWindows_->OnShowWizard();
    }
}

void CMainFrame::OnAbout() {
    if (setupWindows_) {
        setupWindows_->OnAbout();
    }
}

int64_t CMainFrame::HandleMessage(Message& message) {
    // Only timer messages are acted on, and every message returns 0.
    if (message.code == WM_TIMER) {
        OnTimer(static_cast<uint32_t>(message.wParam));
    }
    return 0;
}

void CMainFrame::OnTimer(uint32_t id) {
    switch (id) {
        case kTimerConnect: {
            // The timer is stopped first, so none of the early returns leaves it running.
            window_->KillTimer(kTimerConnect);
            if (IsClosing() || !callManager_) {
                return;
            }
            // The manager exists only if Create passed its profile and configuration check.
            const WinConfig* config = app_.GetProfile()->GetConfig();
            if (config->GetHudConfig().initialSetup != 0) {
                // The wizard runs from the loop, not from inside this timer's handler.
                QMetaObject::invokeMethod(this, &CMainFrame::OnShowWizard, Qt::QueuedConnection);
                return;
            }
            callManager_->Connection().EnableAutoReconnect();
            callManager_->Connect();
            break;
        }
        case kTimerShutDown:
            // Shutdown ends when there is no manager, or when the connection is down and
            // WaitForCommands(0) reports true, or after 50 polls (about 5 seconds at 100 ms each),
            // whichever comes first.
            if (!callManager_ ||
                (callManager_->Connection().IsDisconnected() && callManager_->WaitForCommands(0)) ||
                ++shutDownTicks_ >= kShutDownTicks) {
                window_->KillTimer(kTimerShutDown);
                FinishShutDown();
            }
            break;
        default:
            break;
    }
}

DialerServices& CMainFrame::Dialer() {
    return *status_;
}

CardViewServices& CMainFrame::CardView() {
    return *watch_;
}

bool CMainFrame::IsClosing() const {
    return app_.ClosingFlag != 0;
}

void CMainFrame::StartReconnectTimer(uint32_t ms) {
    if (window_ && !IsClosing()) {
        window_->SetTimer(kTimerConnect, std::chrono::milliseconds(ms), TimerMode::Once);
    }
}

void CMainFrame::ShowBalloonTip(const std::string& text, const std::string& title, int, int) {
    // No tray yet: the notice goes to the status line and the log.
    WriteLog("[MAIN] %s: %s\n", title.c_str(), text.c_str());
    status_->SetStatusText(text);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // This is the second pass, started by close() in FinishShutDown.
    if (closed_) {
        event->accept();
        return;
    }
    // The window stays open while the sign-out runs.
    event->ignore();
    // Exit waits while a settings window or one of the modal dialogs is open.
    if (IsClosing() || (setupWindows_ && setupWindows_->IsWindowOpen())) {
        return;
    }
    app_.ClosingFlag = 1;
    status_->SetStatusText("Closing connections...");
    // A disconnect the user asked for schedules no reconnection, and the closing flag keeps
    // the frame from starting one.
    if (callManager_) {
        callManager_->Disconnect(true, true);
    }
    // The counter is reset so that each shutdown gets the full 50 polls.
    shutDownTicks_ = 0;
    window_->SetTimer(kTimerShutDown, std::chrono::milliseconds(100));
}

void CMainFrame::FinishShutDown() {
    status_->SetStatusText("Saving configuration...");
    WinProfile* profile = app_.GetProfile();
    if (profile != nullptr) {
        const QRect g = geometry();
        // The geometry is converted back to edges: 800×600 at (100, 50) is stored as {100, 50,
        // 900, 650}.
        profile->GetLayout().mainRect =
            Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    app_.SaveConfiguration();
    // closed_ is set before close(), so closeEvent accepts the event instead of starting the
    // shutdown again.
    closed_ = true;
    close();
    QApplication::quit();
}
